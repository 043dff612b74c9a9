#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context and the renderer on it.

#include <memory>
#include <string>

#include "render/renderer.h"

struct SDL_Window;

namespace window {

enum class OpenFailure {
    None,
    NoDisplay,  // no video device at all (a server, a CI machine)
    NoOpenGL,   // a display, but no OpenGL 3.3 core context
    Renderer,   // the context works but the renderer could not be set up
};

struct SurfaceOptions {
    int width = 1280, height = 720;  // window size in screen points
    bool hidden = false;             // for screenshots: nothing shown, drawn offscreen
    platform::Shapes shapes;         // what the renderer draws the game in
};

class Surface {
public:
    // The window, or nullptr with `failure` and a one-line `why`.
    static std::unique_ptr<Surface> open(const SurfaceOptions& options, OpenFailure& failure,
                                         std::string& why);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    render::Renderer& renderer() { return *renderer_; }
    SDL_Window* sdl() const { return window_; }
    // Pixels of the drawable (more than points on a high-density screen).
    void drawable_size(int& width, int& height) const;
    // Pixels per screen point, for mouse positions.
    float pixel_ratio() const;
    void toggle_fullscreen();
    // Makes the window's GL context current again (after another context was used).
    void make_current();
    void swap();

private:
    Surface() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<render::Renderer> renderer_;
};

}  // namespace window
