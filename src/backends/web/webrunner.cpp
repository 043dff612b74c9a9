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

// The canvas's backing store, following its size on the page at the runner's scale.
WebRunner::CanvasSize fit_canvas(double scale) {
    double css_w = 0, css_h = 0;
    emscripten_get_element_css_size(kCanvas, &css_w, &css_h);
    const auto size = WebRunner::canvas_size(css_w, css_h, emscripten_get_device_pixel_ratio(), scale);
    int now_w = 0, now_h = 0;
    emscripten_get_canvas_element_size(kCanvas, &now_w, &now_h);
    if (now_w != size.width || now_h != size.height)
        emscripten_set_canvas_element_size(kCanvas, size.width, size.height);
    return size;
}

// The notch's safe area over the canvas, in CSS pixels (0 left, 1 top, 2 right, 3 bottom): the
// page's env(safe-area-inset-*), through its --inset-* stand-ins, less what of it lies outside
// the canvas (a letterboxed portrait canvas keeps clear of the notch already).
EM_JS(double, canvas_inset, (int side), {
    const probe = document.getElementById("safearea");
    const canvas = document.getElementById("canvas");
    if (!probe || !canvas) return 0;
    const s = getComputedStyle(probe);
    const c = canvas.getBoundingClientRect();
    const inset = [ s.paddingLeft, s.paddingTop, s.paddingRight, s.paddingBottom ][side];
    const beyond = [ c.left, c.top, innerWidth - c.right, innerHeight - c.bottom ][side];
    return Math.max(0, (parseFloat(inset) || 0) - beyond);
});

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
          to_screen(w, {.sound = options.sound,
                        .warning = [warning = options.warning] { return warning; },
                        .more_meshes = options.more_meshes}) {}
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
    double scale = 1;     // of the canvas's pixels, lowered while frames run long
    double per_css = 1;   // canvas pixels a CSS pixel, for the pointer's positions
    double timed_ms = 0;  // the frames timed since the last look at them
    int timed = 0;

    bool animation_frame(double now_ms);
    void time_frame(double ms);
    void frame(double dt);
    void close();
};

void WebRunner::Impl::time_frame(double ms) {
    // A hitch (a tab coming back, a garbage collection) says nothing about the drawing.
    if (ms > 250) return;
    timed_ms += ms;
    if (++timed < 60) return;
    if (timed_ms / timed > kLongFrameMs) scale = std::max(0.25, scale * 0.8);
    timed_ms = 0;
    timed = 0;
}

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
    if (last_ms >= 0) time_frame(now_ms - last_ms);
    last_ms = now_ms;
    frame(options.fixed_step > 0 ? options.fixed_step : dt);
    return !stopped;
}

void WebRunner::Impl::frame(double dt) {
    const CanvasSize size = fit_canvas(scale);
    per_css = size.per_css;
    if (size.width != canvas.width || size.height != canvas.height) {
        canvas.width = size.width;
        canvas.height = size.height;
        input.resize(size.width, size.height);
    }
    const auto px = [this](int side) { return static_cast<float>(canvas_inset(side) * per_css); };
    world.set_safe_area({px(0), px(1), px(2), px(3)});
    const double clock = world.clock().launch_time() + (frames == 0 ? 0 : dt);
    // At the end of the clock the world holds still on screen, its dump still readable.
    if (clock <= options.seconds + 1e-9) {
        // Nothing of the game reads its world while a replay holds its run-wide values aside.
        if (options.pilot && !world.theatre()) options.pilot(clock);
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
    auto* impl = static_cast<WebRunner::Impl*>(user);
    auto& in = impl->input;
    const WebInput::Phase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? WebInput::Phase::Down
                                  : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? WebInput::Phase::Move
                                  : type == EMSCRIPTEN_EVENT_TOUCHEND  ? WebInput::Phase::Up
                                                                       : WebInput::Phase::Cancel;
    const auto r = static_cast<float>(impl->per_css);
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
    auto* impl = static_cast<WebRunner::Impl*>(user);
    auto& in = impl->input;
    const WebInput::Phase phase = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? WebInput::Phase::Down
                                  : type == EMSCRIPTEN_EVENT_MOUSEUP ? WebInput::Phase::Up
                                                                     : WebInput::Phase::Move;
    const auto r = static_cast<float>(impl->per_css);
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

WebRunner::CanvasSize WebRunner::canvas_size(double css_width, double css_height, double device_ratio,
                                             double scale) {
    const double css_pixels = std::max(1.0, css_width * css_height);
    double per_css = std::min({device_ratio, kMaxPixelsPerCss, std::sqrt(kMaxPixels / css_pixels)});
    per_css = std::max(std::min(device_ratio, 1.0), per_css * scale);
    return {std::max(16, static_cast<int>(std::lround(css_width * per_css))),
            std::max(16, static_cast<int>(std::lround(css_height * per_css))), per_css};
}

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
    impl->canvas.gl = render::Renderer::create(impl->options.shapes, why);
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

double WebRunner::pixels_per_css() const {
    return impl_->per_css;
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
