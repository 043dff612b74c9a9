#pragma once
// What the player does to the page, turned into the game's input between frames. The page only
// translates the DOM's events; what they mean is the screen backends' own:
// - touches and the mouse are screen::Pointers;
// - keys are rows of the screen::bindings table by their DOM codes: the arrow keys and A, B, F, L
//   are keys, Space and W a swipe up, S a swipe down, Escape and P the pause control (full screen
//   is the page's button or the browser's F11);
// - hiding the tab or the page losing focus presses the pause control (when one is active and
//   interactable) and tells the advertising SDK the app went to the background, each time;
// - while a full-screen advert or the consent form is up the game gets no input at all. Unlike
//   the window's, a key held back or a mouse moved with no button held lets go of no pointer.

#include "backends/screen/pointers.h"
#include "render/scenedraw.h"

namespace engine {
class World;
}

namespace web {

class WebInput {
public:
    using Phase = screen::Pointers::Phase;

    explicit WebInput(engine::World& world);
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // The canvas's size in pixels changed (the page was resized or turned).
    void resize(int width, int height);
    render::Pointer pointer() const { return pointers_.pointer(); }

    // Called from the page's event handlers; positions are canvas pixels, origin top-left.
    void touch(int id, Phase phase, float x, float y);
    void mouse(Phase phase, float x, float y);
    // A key by its DOM code ("ArrowLeft", "KeyA", "Space"); true when the game used it.
    bool key(const char* code, bool repeat);
    void lost_player();
    void regained_player();

private:
    engine::World& world_;
    screen::Pointers pointers_;
};

}  // namespace web
