#pragma once
// The user-interface model: labels, images, buttons and sliders on scene objects. A widget is
// shown when its object is active in hierarchy; rect is its place on a 1920 x 1080 canvas.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/scene.h"

namespace platform {

struct Rect {
    float x = 0, y = 0, width = 100, height = 100;  // canvas units, origin top-left
};

class Widget : public Component {
public:
    Rect rect;
};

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
        add_listener([&script, argument] { (script.*F)(argument); },
                     std::string(detail::operation_name<F>()));
    }
    // Presses the button: its listeners run in the order they were added.
    void click();
    bool bound_to(std::string_view operation) const;

private:
    struct Listener {
        std::function<void()> call;
        std::string operation;
    };
    std::vector<Listener> listeners_;
};

class Slider : public Widget {
public:
    float min = 0, max = 1;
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
};

}  // namespace platform
