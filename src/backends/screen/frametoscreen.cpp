/*
 * Takes a finished world frame on to sound and picture. after_frame handles the pause press and
 * the sound, and show gathers one draw list, has the target's renderer draw it and presents it.
 * Sound and scene both come from the world on screen, which can be a replay instead of the game.
 */
#include "backends/screen/frametoscreen.h"

#include <cmath>
#include <utility>

#include "backends/headless/pausecontrol.h"
#include "backends/screen/sdkoverlay.h"
#include "backends/screen/theatrecontrols.h"
#include "backends/screen/widgets.h"
#include "engine/world.h"
#include "sdk/standinhooks.h"
#include "sound/soundsystem.h"

namespace screen {

FrameToScreen::FrameToScreen(engine::World& world, Options options)
    : world_(world), options_(std::move(options)) {}

// 0.01668 seconds becomes 16.68, rounds to 17 and is fed as 0.017; anything under half a
// millisecond becomes 0.
double frame_time_as_fed(double measured_seconds) {
    return std::round(measured_seconds * 1000) / 1000;
}

void FrameToScreen::after_frame() {
    if (world_.newly_covered()) headless::press_pause(world_);
    // A replay playing in place of the game is heard as its run was.
    engine::World& heard = world_.on_screen();
    if (options_.sound) options_.sound->update(heard);
    if (options_.forget_sounds) heard.audio_mixer().take_recent();
}

render::FrameStats FrameToScreen::show(Target& target, const render::Pointer& pointer) {
    render::Renderer& renderer = target.renderer();
    // A replay shows no advert, neither its own nor the game's: only its controls over it.
    render::collect_scene(world_.on_screen(), renderer.meshes(), pointer, list_);
    if (options_.more_meshes) options_.more_meshes(list_, renderer.meshes());
    int width = 0, height = 0;
    target.picture_size(width, height);
    if (const engine::Theatre* theatre = world_.theatre())
        add_theatre_controls(*theatre, list_);
    else
        add_overlay(sdk::overlay(sdk::stand_ins(world_)),
                    render::CanvasLayout(static_cast<float>(width), static_cast<float>(height)), list_);
    if (options_.warning) list_.warning = options_.warning();
    target.add_own(list_);
    // Must come before the clear: a target may bind its own picture here, and clearing first would
    // wipe the wrong one.
    target.before_drawing();
    renderer.clear_picture(width, height);
    const render::FrameStats drawn = renderer.draw_picture(list_, width, height);
    target.present();
    return drawn;
}

}  // namespace screen
