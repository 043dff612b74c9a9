#pragma once
// The user-interface model: labels, images, buttons and sliders on scene objects. A widget is
// shown when its object is active in hierarchy; rect is its place on the canvas.
//
// The canvas is the 1920 x 1080 reference scaled evenly until it just fits the screen, centred:
// the screen shows all of it and, on a screen wider or taller than 16:9, more on one axis. Canvas
// units keep their place on every screen; screen_canvas() says which of them the screen shows.
//
// A widget whose object also has a RectTransform is laid out instead: once a frame, after the
// after-frame calls, its rect is worked out from its RectTransform in the parent's rectangle, and
// under a CanvasScaler in the scaler's units. Widgets without one keep the rect they are given.

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/render.h"
#include "platform/scene.h"

namespace engine {
class UiLayout;
}

namespace platform {

struct Rect {
    float x = 0, y = 0, width = 100, height = 100;  // canvas units, origin top-left
};

// How far in from each edge of the screen everything shows whole, in pixels: past a phone's
// notch, its rounded corners and its home bar.
struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Screen pixels per canvas unit, the part of the canvas a screen of that size shows, and the
// part of that inside the insets: where rectangles under no parent rectangle are laid out, so
// counters, corner buttons and panels keep clear of a notch.
float canvas_pixels(float screen_width, float screen_height);
Rect screen_canvas(float screen_width, float screen_height);
Rect safe_canvas(float screen_width, float screen_height, Insets safe);

// A press lands on the topmost shown widget under the pointer, and goes to the nearest button or
// slider among its object and the object's ancestors (a drag to the nearest scroll view), or to
// nothing: a panel's blank space takes the press. A decoration drawn over something that should
// still be pressed through it says so with lets_presses_through.
class Widget : public Component {
public:
    Rect rect;
    bool lets_presses_through = false;
    // Drawn past its parent widget's rectangle, or its panel's backdrop, on purpose (a badge
    // hanging over a corner); everything else keeps inside.
    bool outside_parent = false;
    // Inside a scroll view only the part within clip shows (canvas units).
    bool clipped = false;
    Rect clip;
};

// A picture asset: its name, its natural size in pixels, and the texture it is painted with in
// code (none: the image's colour).
struct Sprite {
    std::string name;
    Vec2 size{100, 100};
    const Texture* texture = nullptr;
};

// A rectangle placed in its parent's: the nearest ancestor with a RectTransform, else the screen
// (in canvas units, or a CanvasScaler's). Units are the parent's, y grows down.
class RectTransform : public Component {
public:
    Vec2 anchor{0, 0};  // the point of the parent's rectangle positions are measured from (0..1)
    Vec2 pivot{0, 0};   // the point of this rectangle that sits at the position (0..1)
    Vec2 position{};    // the pivot's offset from the anchor
    Vec2 size{100, 100};
    Vec2 fill{0, 0};  // fractions of the parent's size added to size: (1, 1) and a size of 0 fill it
    // Scales evenly, with everything under it, to the largest size that fits in its parent: a
    // panel drawn for 16:9 stays whole on a phone's 19.5:9 and a tablet's 4:3.
    bool fit = false;

    // Width and height in this rectangle's units, fill included.
    Vec2 rect_size() const;

    // The nearest ancestor's RectTransform, or nullptr under the canvas itself.
    RectTransform* parent_rect() const;
    // Canvas units per unit of this rectangle (of its size and its children; its position is in
    // its parent's units).
    float scale() const;
    Rect canvas_rect() const;
    // The pivot on the canvas: where the rectangle is in the world.
    Vec2 world_position() const;
};

// Sets the units of everything under it from the screen: a unit is the screen's width over
// reference_resolution.x (match 0), its height over reference_resolution.y (match 1), or between
// the two, weighed by match on a log scale, as the interface toolkits do. A reference of the
// screen's pixels makes one unit one pixel, whatever the match.
class CanvasScaler : public Component {
public:
    Vec2 reference_resolution{1920, 1080};
    float match = 0;
    // Canvas units per unit, on a screen of that size.
    float scale_factor(float screen_width, float screen_height) const;
};

// Lays its object's children out in a row centred in its rectangle, in child order.
class HorizontalLayout : public Component {
public:
    float spacing = 0;
};

// A viewport that the player drags its content across, with a finger or the mouse. Its object
// needs a RectTransform; the content is a RectTransform under it, moved along x (and y if asked).
// Children of the viewport show only within it.
class ScrollRect : public Component {
public:
    RectTransform* content = nullptr;
    bool horizontal = true;
    bool vertical = false;

    void on_begin_drag(std::function<void()> listener) { begin_.push_back(std::move(listener)); }
    void on_end_drag(std::function<void()> listener) { end_.push_back(std::move(listener)); }
    // A press inside the view becomes a drag once it has moved 10 canvas units; a tap stays a tap.
    bool dragging() const { return dragging_; }

private:
    friend class engine::UiLayout;
    std::vector<std::function<void()>> begin_, end_;
    bool pressed_ = false;  // a touch went down inside the view and is still down
    int touch_ = 0;         // which (the mouse is touch -1)
    bool dragging_ = false;
    Vec2 last_{};  // its last point on the canvas
};

namespace detail {
// The text of a button's argument, as a scenario's `click NAME ARG` names it: numbers in
// decimal, texts as they are, scene objects by name.
inline std::string argument_text(const std::string& s) {
    return s;
}
inline std::string argument_text(const char* s) {
    return s;
}
inline std::string argument_text(const SceneObject* o) {
    return o ? o->name() : std::string();
}
inline std::string argument_text(const SceneObject& o) {
    return o.name();
}
template <class N>
requires std::is_arithmetic_v<N> std::string argument_text(N n) {
    return std::to_string(n);
}
}  // namespace detail

class Text : public Widget {
public:
    std::string text;
    float font_size = 48;
    void set_text(std::string t) { text = std::move(t); }
};

// A picture; sprite names a picture asset. fill_amount (0..1) fills a bar from the left.
class Image : public Widget {
public:
    std::string sprite;
    Vec3 color{1, 1, 1};
    float fill_amount = 1;
    const Sprite* source = nullptr;  // the sprite asset, when it is one

    void set_sprite(const Sprite* s) {
        source = s;
        sprite = s ? s->name : std::string();
    }
    // Resizes the image to its sprite's natural size (its RectTransform, if it has one).
    void set_native_size();
};

class Button : public Widget {
public:
    bool interactable = true;

    void add_listener(std::function<void()> listener, std::string operation = {});
    // Binds the button to a script operation, remembering its name: on_click<&gamemanager::clickonpause>(gm).
    template <auto F, class T>
    void on_click(T& script) {
        add_listener([&script] { (script.*F)(); }, std::string(detail::operation_name<F>()));
    }
    // The same with the argument the operation takes.
    template <auto F, class T, class A>
    void on_click(T& script, A argument) {
        add_listener([&script, argument] { (script.*F)(argument); }, std::string(detail::operation_name<F>()),
                     detail::argument_text(argument));
    }
    // Objects are passed by reference, as the operations take them.
    template <auto F, class T>
    void on_click(T& script, SceneObject& argument) {
        add_listener([&script, &argument] { (script.*F)(argument); },
                     std::string(detail::operation_name<F>()), argument.name());
    }
    void add_listener(std::function<void()> listener, std::string operation, std::string argument);
    // Presses the button: its listeners run in the order they were added.
    void click();
    bool bound_to(std::string_view operation) const;
    // Bound to that operation with an argument whose text is `argument`.
    bool bound_to(std::string_view operation, std::string_view argument) const;

private:
    struct Listener {
        std::function<void()> call;
        std::string operation;
        std::string argument;
    };
    std::vector<Listener> listeners_;
};

class Slider : public Widget {
public:
    float min = 0, max = 1;
    bool interactable = true;  // false: a bar that shows a value the player cannot drag
    float value() const { return value_; }
    void set_value(float v);
    void on_change(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }

private:
    float value_ = 0;
    std::vector<std::function<void(float)>> listeners_;
};

// A clickable area on a user-interface object, centred on its widget's rectangle and moved by
// offset; where an object has one, pointer hits test it instead of the rectangle.
class BoxCollider2D : public Component {
public:
    float offset_x = 0, offset_y = 0;  // canvas units
    struct Size {
        float width = 100, height = 100;
    } size;
};

// Where a pointer hits the widget: its 2D box collider's area if it has one, else its rectangle.
Rect clickable_area(const Widget& widget);
inline bool hits(const Rect& r, float x, float y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

class Ui {
public:
    virtual ~Ui() = default;
    virtual float screen_width() const = 0;
    virtual float screen_height() const = 0;
    virtual Insets safe_area() const { return {}; }
};

}  // namespace platform
