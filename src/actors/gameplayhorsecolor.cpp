/*
 * Turns the saved ARCHER index into a texture on a renderer's first material, with a range check
 * in between so that the span is never read out of bounds.
 */
#include "actors/gameplayhorsecolor.h"

#include <string>

#include "core/prefskeys.h"
#include "platform/log.h"
#include "platform/prefs.h"

void GamePlayHorseColor::on_first_frame() {
    if (!horse) return;
    const std::int32_t i = prefs().get_int(keys::ARCHER);
    // The sign is tested before the cast, because -1 cast to size_t becomes a huge number. With
    // four entries, 0 to 3 pass and 4 is logged.
    if (i < 0 || static_cast<std::size_t>(i) >= horsecolor.size()) {
        log().error("GamePlayHorseColor: ARCHER " + std::to_string(i) + " has no horse material (there are " +
                    std::to_string(horsecolor.size()) + ")");
        return;
    }
    // front() on an empty vector is undefined, so a renderer without materials gets a default one
    // first.
    if (horse->materials.empty()) horse->materials.emplace_back();
    horse->materials.front().main_texture = horsecolor[static_cast<std::size_t>(i)].main_texture;
}

const platform::Bindings& GamePlayHorseColor::bindings() {
    static const platform::Bindings b = platform::BindingsOf<GamePlayHorseColor>()
                                            .field("horse", &GamePlayHorseColor::horse)
                                            .field("horsecolor", &GamePlayHorseColor::horsecolor);
    return b;
}
