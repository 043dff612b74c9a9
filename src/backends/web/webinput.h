#pragma once
// What the player does to the page, turned into the game's input between frames, with the
// window's mapping:
// - touches and the mouse (touch id -1) go to the swipe recogniser as raw touches, which reports a
//   swipe the moment its threshold is passed; the first finger down (or the mouse) presses an
//   active, interactable button under it and works a held slider;
// - the arrow keys and A, B, F, L are keys; Space and W are a swipe up, S a swipe down; Escape
//   and P press the pause control (full screen is the page's button or the browser's F11);
// - hiding the tab or the page losing focus presses the pause control (when one is active and
//   interactable) and tells the advertising SDK the app went to the background;
// - presses go to the SDK stand-ins' overlay first, and while a full-screen advert or the consent
//   form is up the game gets no input at all.

#include <cstdint>

#include "backends/window/pointerpress.h"
#include "render/canvas.h"
#include "render/scenedraw.h"

namespace engine {
class World;
}

namespace web {

class WebInput {
public:
    explicit WebInput(engine::World& world);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // The canvas's size in pixels changed (the page was resized or turned).
    void resize(int width, int height);
    render::Pointer pointer();

    // Called from the page's event handlers; positions are canvas pixels, origin top-left.
    enum class Phase { Down, Move, Up };
    void touch(int id, Phase phase, float x, float y);
    void mouse(Phase phase, float x, float y);
    // A key by its DOM code ("ArrowLeft", "KeyA", "Space"); true when the game used it.
    bool key(const char* code, bool repeat);
    void lost_player();
    void regained_player();

private:
    render::CanvasLayout layout() const;
    bool overlay_takes(bool press, float x, float y);

    engine::World& world_;
    float width_ = 1, height_ = 1;
    float mouse_x_ = -1, mouse_y_ = -1;
    bool mouse_down_ = false;
    window::PointerPress ui_press_{world_};
    int ui_finger_ = -1;
};

}  // namespace web
