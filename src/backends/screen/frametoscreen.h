#pragma once
// A frame's way from the world to the screen, one way for every backend that draws the game:
//   world.frame(dt)         the backend's, on its own clock and pacing;
//   after_frame()           the pause control pressed when a full-screen advert or the consent form
//                           newly covers the game (the player has left the ride, as when the window
//                           loses focus or the page is hidden), then the frame's sound;
//   show(target, pointer)   the draw list: the scene with the pointer's hover and pressed looks, the
//                           SDK stand-ins' overlay over the game's widgets, the warning banner and
//                           the target's own lines; drawn into the target, which then presents it.
// Each backend owns its surface (the Target). Where the backends differ:
// - the window forgets the sounds each frame asked for (Options::forget_sounds): nothing there
//   reads them, and a long ride would keep them all; the page keeps them for its dump;
// - the page shows no picture of the frame the game quits on (its closing screen takes the
//   canvas); the window shows that last one;
// - the page shows the world standing still once its clock has run out, on show() alone;
// - screenshots are drawn after the headless runner's frames, which press the pause control
//   themselves while the launcher plays the sound: they call show() alone, with no pointer.

#include <functional>
#include <string>

#include "render/drawlist.h"
#include "render/renderer.h"
#include "render/scenedraw.h"

namespace engine {
class World;
}
namespace sound {
class SoundSystem;
}

namespace screen {

// A measured frame time as the world is fed it: to the whole millisecond, so that a replay
// records a handful of times over and over, not a new one every frame.
double frame_time_as_fed(double measured_seconds);

class FrameToScreen {
public:
    // Where the picture goes: the backend's surface.
    class Target {
    public:
        virtual ~Target() = default;
        virtual render::Renderer& renderer() = 0;
        // The picture's size in pixels, asked just before it is drawn.
        virtual void picture_size(int& width, int& height) = 0;
        // The backend's own lines over the picture (the window's timings overlay).
        virtual void add_own(render::DrawList&) {}
        // Just before drawing: the window shows the picture it held back, a screenshot binds its
        // offscreen picture.
        virtual void before_drawing() {}
        // The picture is drawn: shows it (the window swaps when paced; a page's browser shows it
        // when the animation frame ends).
        virtual void present() {}
    };

    struct Options {
        sound::SoundSystem* sound = nullptr;  // none: silent
        // A banner the player should see while it says anything; asked every picture.
        std::function<std::string()> warning;
        bool forget_sounds = false;
        // Meshes drawn in the game's scene that are no part of its world (the best run's ghost).
        std::function<void(render::DrawList&, const render::MeshLibrary&)> more_meshes;
    };

    FrameToScreen(engine::World& world, Options options);

    // Right after the world's frame.
    void after_frame();
    // The frame's picture, drawn into the target and presented; what drawing it took.
    render::FrameStats show(Target& target, const render::Pointer& pointer);

private:
    engine::World& world_;
    Options options_;
    render::DrawList list_;
};

}  // namespace screen
