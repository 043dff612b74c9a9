#include "backends/web/webrunner.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "backends/screen/frametoscreen.h"
#include "backends/web/webinput.h"
#include "engine/world.h"
#include "render/renderer.h"

namespace web {

namespace {

constexpr const char* kCanvas = "#canvas";

// The canvas's backing store in device pixels, following its size on the page.
void fit_canvas(int& width, int& height) {
    double css_w = 0, css_h = 0;
    emscripten_get_element_css_size(kCanvas, &css_w, &css_h);
    const double ratio = emscripten_get_device_pixel_ratio();
    width = std::max(16, static_cast<int>(std::lround(css_w * ratio)));
    height = std::max(16, static_cast<int>(std::lround(css_h * ratio)));
    int now_w = 0, now_h = 0;
    emscripten_get_canvas_element_size(kCanvas, &now_w, &now_h);
    if (now_w != width || now_h != height) emscripten_set_canvas_element_size(kCanvas, width, height);
}

float device_ratio() {
    return static_cast<float>(emscripten_get_device_pixel_ratio());
}

// The page's canvas as the frame's target: the browser shows the picture when the animation
// frame ends.
struct Canvas : screen::FrameToScreen::Target {
    render::Renderer& renderer() override { return *gl; }
    void picture_size(int& w, int& h) override {
        w = width;
        h = height;
    }
    void present() override {
        if (drawn) return;
        drawn = true;
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    }

    std::unique_ptr<render::Renderer> gl;
    int width = 0, height = 0;
    bool drawn = false;  // the page hears of the first picture
};

}  // namespace

struct WebRunner::Impl {
    Impl(engine::World& w, PlayOptions o)
        : world(w),
          options(std::move(o)),
          input(w),
          to_screen(w, {.sound = options.sound, .warning = [warning = options.warning] { return warning; }}) {
    }
    engine::World& world;
    PlayOptions options;
    WebInput input;
    screen::FrameToScreen to_screen;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    Canvas canvas;
    double last_ms = -1;  // when the last frame began
    double due_ms = 0;    // the earliest the next frame may begin
    std::int64_t frames = 0;
    bool stopped = false;

    bool animation_frame(double now_ms);
    void frame(double dt);
    void close();
};

bool WebRunner::Impl::animation_frame(double now_ms) {
    if (stopped) return false;
    const int fps = world.clock().target_frame_rate() > 0 ? world.clock().target_frame_rate() : 60;
    const double period = 1000.0 / fps;
    // A little early counts as on time: animation frames jitter around the display's period.
    if (last_ms >= 0 && now_ms < due_ms - 1.5) return true;
    due_ms = (last_ms < 0 || now_ms - due_ms > period) ? now_ms + period : due_ms + period;
    const double dt = last_ms < 0
                          ? 1.0 / fps
                          : screen::frame_time_as_fed(std::min((now_ms - last_ms) / 1000.0, kMaxFrameTime));
    last_ms = now_ms;
    frame(options.fixed_step > 0 ? options.fixed_step : dt);
    return !stopped;
}

void WebRunner::Impl::frame(double dt) {
    int w = 0, h = 0;
    fit_canvas(w, h);
    if (w != canvas.width || h != canvas.height) {
        canvas.width = w;
        canvas.height = h;
        input.resize(w, h);
    }
    const double clock = world.clock().launch_time() + (frames == 0 ? 0 : dt);
    // At the end of the clock the world holds still on screen, its dump still readable.
    if (clock <= options.seconds + 1e-9) {
        if (options.pilot) options.pilot(clock);
        const bool running = world.frame(dt);
        to_screen.after_frame();
        for (const auto& url : world.app_state().take_opened())
            EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
        ++frames;
        if (!running) {
            close();
            return;
        }
    }
    to_screen.show(canvas, input.pointer());
}

void WebRunner::Impl::close() {
    stopped = true;
    EM_ASM({
        if (Module.onQuit) Module.onQuit();
    });
}

namespace {

EM_BOOL on_frame(double now_ms, void* user) {
    return static_cast<WebRunner::Impl*>(user)->animation_frame(now_ms) ? EM_TRUE : EM_FALSE;
}

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto& in = static_cast<WebRunner::Impl*>(user)->input;
    const WebInput::Phase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? WebInput::Phase::Down
                                  : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? WebInput::Phase::Move
                                                                       : WebInput::Phase::Up;
    const float r = device_ratio();
    for (int i = 0; i < e->numTouches; ++i) {
        const auto& t = e->touches[i];
        if (!t.isChanged) continue;
        in.touch(static_cast<int>(t.identifier), phase, static_cast<float>(t.targetX) * r,
                 static_cast<float>(t.targetY) * r);
    }
    return EM_TRUE;  // no mouse copies of the touches, no scrolling or zooming the page
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    auto& in = static_cast<WebRunner::Impl*>(user)->input;
    const WebInput::Phase phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? WebInput::Phase::Down
                                  : type == EMSCRIPTEN_EVENT_MOUSEUP ? WebInput::Phase::Up
                                                                     : WebInput::Phase::Move;
    const float r = device_ratio();
    in.mouse(phase, static_cast<float>(e->targetX) * r, static_cast<float>(e->targetY) * r);
    return EM_TRUE;
}

EM_BOOL on_key(int, const EmscriptenKeyboardEvent* e, void* user) {
    return static_cast<WebRunner::Impl*>(user)->input.key(e->code, e->repeat) ? EM_TRUE : EM_FALSE;
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    auto& in = static_cast<WebRunner::Impl*>(user)->input;
    if (e->hidden)
        in.lost_player();
    else
        in.regained_player();
    return EM_FALSE;
}

EM_BOOL on_focus(int type, const EmscriptenFocusEvent*, void* user) {
    auto& in = static_cast<WebRunner::Impl*>(user)->input;
    if (type == EMSCRIPTEN_EVENT_BLUR)
        in.lost_player();
    else
        in.regained_player();
    return EM_FALSE;
}

}  // namespace

std::unique_ptr<WebRunner> WebRunner::open(engine::World& world, PlayOptions options, std::string& why) {
    auto impl = std::make_unique<Impl>(world, std::move(options));
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_TRUE;
    // The page reads the first frame back to see it is not blank.
    attrs.preserveDrawingBuffer = EM_FALSE;
    impl->context = emscripten_webgl_create_context(kCanvas, &attrs);
    if (impl->context <= 0) {
        why = "this browser offers no WebGL 2";
        return nullptr;
    }
    emscripten_webgl_make_context_current(impl->context);
    impl->canvas.gl = render::Renderer::create(why);
    if (!impl->canvas.gl) return nullptr;
    return std::unique_ptr<WebRunner>(new WebRunner(std::move(impl)));
}

WebRunner::WebRunner(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

WebRunner::~WebRunner() {
    if (impl_->context > 0) emscripten_webgl_destroy_context(impl_->context);
}

std::int64_t WebRunner::frames() const {
    return impl_->frames;
}

void WebRunner::start() {
    Impl* p = impl_.get();
    emscripten_set_touchstart_callback(kCanvas, p, EM_FALSE, on_touch);
    emscripten_set_touchmove_callback(kCanvas, p, EM_FALSE, on_touch);
    emscripten_set_touchend_callback(kCanvas, p, EM_FALSE, on_touch);
    emscripten_set_touchcancel_callback(kCanvas, p, EM_FALSE, on_touch);
    emscripten_set_mousedown_callback(kCanvas, p, EM_FALSE, on_mouse);
    emscripten_set_mousemove_callback(kCanvas, p, EM_FALSE, on_mouse);
    emscripten_set_mouseup_callback(kCanvas, p, EM_FALSE, on_mouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_FALSE, on_key);
    emscripten_set_visibilitychange_callback(p, EM_FALSE, on_visibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_FALSE, on_focus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, p, EM_FALSE, on_focus);
    emscripten_request_animation_frame_loop(on_frame, p);
}

}  // namespace web
