#pragma once
// What the SDK stand-ins put on screen over the game, as plain widgets in canvas units (1920 x
// 1080, origin top-left): the visible banners at their anchor, the full-screen advert with its
// countdown and close button, the consent form as a dialog. Cards stay whole in the middle of
// any screen; a banner keeps to the screen's edge it is anchored at. A window backend draws these after
// the game's own widgets and offers them every press first.

#include <functional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/ui.h"

namespace sdk {

class StandIns;

struct OverlayItem {
    platform::Rect rect;
    platform::Vec3 color{1, 1, 1};
    float alpha = 1;   // 0: no fill, only the text
    std::string text;  // drawn centred in rect when not empty
    float font_size = 40;
    std::function<void()> press;         // a button when set
    platform::Vec2 keep_to{0.5f, 0.5f};  // the point of the screen it keeps to (0, 1: bottom left)
};

struct Overlay {
    std::vector<OverlayItem> items;  // back to front
    // A full-screen advert or the consent form: the game gets no input until it goes.
    bool blocks_input = false;

    // Presses the topmost button for which `under` says the press fell on its rect; true when the
    // press was the overlay's (a button, or anywhere while it blocks the game). A backend that
    // places widgets its own way judges `under` with its own layout.
    bool press(const std::function<bool(const platform::Rect&, platform::Vec2 keep_to)>& under) const;
    // The same for a point in canvas units.
    bool press(float x, float y) const;
};

Overlay overlay(StandIns& sdks);

}  // namespace sdk
