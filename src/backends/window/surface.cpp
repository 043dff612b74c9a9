#include "backends/window/surface.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <string_view>

namespace window {

namespace {

// What the driver gives when asked for nothing in particular, to name it in the error.
std::string offered_version(SDL_Window* window) {
    SDL_GL_ResetAttributes();
    SDL_GLContext probe = SDL_GL_CreateContext(window);
    if (!probe) return std::string("no OpenGL context at all (") + SDL_GetError() + ")";
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::string offered = version ? std::string("OpenGL ") + version : "an OpenGL of unknown version";
    SDL_GL_DeleteContext(probe);
    return offered;
}

}  // namespace

std::unique_ptr<Surface> Surface::open(const SurfaceOptions& options, OpenFailure& failure,
                                       std::string& why) {
    failure = OpenFailure::None;
#if defined(__linux__)
    // Without a display server SDL would try the console and print its own complaints first.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        failure = OpenFailure::NoDisplay;
        why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
#endif
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        failure = OpenFailure::NoDisplay;
        why = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // SDL's stand-in drivers draw nowhere a player could see.
    if (const char* driver = SDL_GetCurrentVideoDriver();
        driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy")) {
        SDL_Quit();
        failure = OpenFailure::NoDisplay;
        why = std::string("no display (only SDL's ") + driver + " video driver)";
        return nullptr;
    }
    // Controllers are a bonus: a machine without them still plays.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    // Touches come as finger events; the mouse copies SDL would make of them would count twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

    std::unique_ptr<Surface> s(new Surface());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    s->window_ = SDL_CreateWindow("Hoofshot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                  options.height, flags);
    if (!s->window_) {
        failure = OpenFailure::NoOpenGL;
        why = std::string("no OpenGL window: ") + SDL_GetError();
        return nullptr;
    }
    s->context_ = SDL_GL_CreateContext(s->window_);
    if (s->context_ && epoxy_gl_version() < 33) {
        SDL_GL_DeleteContext(s->context_);
        s->context_ = nullptr;
    }
    if (!s->context_) {
        failure = OpenFailure::NoOpenGL;
        why = "OpenGL 3.3 core profile needed, the driver offers " + offered_version(s->window_);
        return nullptr;
    }
    // The game paces itself at its own frame rate, whatever the monitor's.
    SDL_GL_SetSwapInterval(0);
    s->renderer_ = render::Renderer::create(options.shapes, why);
    if (!s->renderer_) {
        failure = OpenFailure::Renderer;
        return nullptr;
    }
    // Into the back buffer the first frame clears: the window's own pixel format.
    s->renderer_->warm_up();
    return s;
}

Surface::~Surface() {
    renderer_.reset();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    // SDL stays initialised: SDL_Quit would unload the X and GL libraries it opened while their
    // own caches still point into them, and a later window in the same process opens them again.
}

void Surface::drawable_size(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

float Surface::pixel_ratio() const {
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    return w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
}

void Surface::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Surface::make_current() {
    SDL_GL_MakeCurrent(window_, context_);
}

void Surface::swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace window
