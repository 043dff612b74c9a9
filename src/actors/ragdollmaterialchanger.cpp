/*
 * Uses the saved horseselected index to point the ragdoll's first material at one of the horse
 * textures, or leaves the material alone when the index is out of range.
 */
#include "actors/ragdollmaterialchanger.h"

#include <string>

#include "core/prefskeys.h"
#include "platform/log.h"
#include "platform/prefs.h"

void ragdollmaterialchanger::on_first_frame() {
    if (!horse) return;
    const std::int32_t i = prefs().get_int(keys::horseselected);
    // Negative values are caught before the cast, which would turn them into huge indexes.
    if (i < 0 || static_cast<std::size_t>(i) >= horseimages.size()) {
        log().error("ragdollmaterialchanger: horseselected " + std::to_string(i) +
                    " has no horse look (there are " + std::to_string(horseimages.size()) + ")");
        return;
    }
    if (horse->materials.empty()) horse->materials.emplace_back();
    // The material is given the address of the span's element, so the array behind horseimages
    // must stay alive while the renderer uses it.
    horse->materials.front().main_texture = &horseimages[static_cast<std::size_t>(i)];
}

const platform::Bindings& ragdollmaterialchanger::bindings() {
    static const platform::Bindings b = platform::BindingsOf<ragdollmaterialchanger>()
                                            .field("horse", &ragdollmaterialchanger::horse)
                                            .field("horseimages", &ragdollmaterialchanger::horseimages);
    return b;
}
