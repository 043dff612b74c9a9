#pragma once
// The runtime's side of rectangles placed in their parents: it follows every RectTransform,
// HorizontalLayout and ScrollRect that joins the world, lets touches drag scroll views in the
// input phase, and lays out the widgets' canvas rectangles once a frame.

#include <unordered_map>
#include <vector>

#include "platform/input.h"
#include "platform/ui.h"

namespace engine {

class UiLayout {
public:
    // From the world as components join and leave.
    void attach(platform::Component& c);
    void forget(platform::Component& c);

    // The input phase: touches in screen pixels (origin bottom-left) on a screen of that size.
    void drag(const std::vector<platform::Touch>& touches, float screen_width, float screen_height);
    // After the after-frame calls: rows, then every laid-out widget's rect and clip.
    void layout(const platform::Ui& screen);

    // A rectangle's place, and the clip its children get.
    struct Placed {
        platform::Rect rect;
        float scale = 1;      // canvas units per unit of its size and its children's
        platform::Vec2 size;  // in its own units
        bool clips = false;
        platform::Rect clip;
    };
    // The screen as the parent of a rectangle that has no parent rectangle.
    static Placed root(const platform::RectTransform& r, const platform::Ui& screen);
    static Placed place_in(const Placed& parent, const platform::RectTransform& r);

private:
    const Placed& place(const platform::RectTransform& r);
    static void let_go(platform::ScrollRect& s);
    bool covered(const platform::ScrollRect& s, platform::Vec2 p) const;

    std::vector<platform::RectTransform*> rects_;
    std::vector<platform::HorizontalLayout*> rows_;
    std::vector<platform::ScrollRect*> scrolls_;
    std::unordered_map<const platform::RectTransform*, Placed> placed_;  // this frame's
    const platform::Ui* screen_ = nullptr;                               // this frame's
};

}  // namespace engine
