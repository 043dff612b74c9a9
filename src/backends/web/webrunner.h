#pragma once
// Runs a world in a browser page: the page's canvas with a WebGL 2 context, the renderer on it,
// and the browser's animation frames driving the game's frame. Frames come at most at the game's
// target rate (60 unless the game sets another) whatever the display's refresh rate: a 120 Hz
// phone skips every other animation frame. Each frame is given the time since the last one,
// capped at 0.1 s, unless a fixed step is asked for. The canvas draws at most 2 pixels a CSS
// pixel and a full-HD screen's pixels in all, and fewer, step by step, while frames run long (a
// smaller canvas is a resize to the game). Addresses the game opens go to a new tab;
// quitting leaves the page's closing screen in place of the canvas.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/shapes.h"

namespace engine {
class World;
}
namespace sound {
class SoundSystem;
}
namespace render {
struct DrawList;
class MeshLibrary;
}  // namespace render

namespace web {

struct PlayOptions {
    double fixed_step = 0;  // seconds each frame is given; 0: the time the last frame really took
    double seconds = 1e18;  // the world stops (and stays on screen) at this much clock
    // Plays instead of a person: called before every frame with the clock.
    std::function<void(double clock)> pilot;
    sound::SoundSystem* sound = nullptr;
    // A banner the player should see all the time.
    std::string warning;
    platform::Shapes shapes;  // what the renderer draws the game in
    // Meshes drawn in the scene that are no part of the world (the best run's ghost).
    std::function<void(render::DrawList&, const render::MeshLibrary&)> more_meshes;
};

class WebRunner {
public:
    static constexpr double kMaxFrameTime = 0.1;
    // What the canvas draws at most: 2 pixels a CSS pixel (a phone at device pixel ratio 3 draws
    // under half the pixels it has; the browser scales the picture up to the canvas), and no more
    // than a full-HD screen's pixels in all.
    static constexpr double kMaxPixelsPerCss = 2;
    static constexpr double kMaxPixels = 1920.0 * 1080;
    // Frames that take longer than this on average, 60 at a time, lower the canvas's pixels by a
    // step, down to one pixel a CSS pixel.
    static constexpr double kLongFrameMs = 33;

    struct CanvasSize {
        int width, height;
        double per_css;  // canvas pixels a CSS pixel
    };
    // The canvas's size for a page canvas of `css_width` x `css_height` CSS pixels on a screen of
    // `device_ratio`, at `scale` (1, or less once frames ran long).
    static CanvasSize canvas_size(double css_width, double css_height, double device_ratio, double scale = 1);

    // Opens the WebGL 2 context on the page's "#canvas"; nullptr with a one-line `why`.
    static std::unique_ptr<WebRunner> open(engine::World& world, PlayOptions options, std::string& why);
    ~WebRunner();
    // Hands the frames to the browser; returns at once, the frames come as the page lives.
    void start();
    std::int64_t frames() const;
    // Canvas pixels a CSS pixel, as the canvas draws now.
    double pixels_per_css() const;

    struct Impl;  // the page's event handlers reach it

private:
    explicit WebRunner(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace web
