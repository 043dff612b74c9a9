/*
 * Helpers that add one component, or one child object carrying it, and return what the caller may
 * want to adjust. Those that make an object go through child, which creates it in the parent's own
 * scene; box and mesh instead add to an object that already exists.
 */
#include "scenes/sceneparts.h"

#include <string>

#include "platform/render.h"
#include "platform/runtime.h"

namespace scenes {

using platform::SceneObject;

// The position is local to the parent, so a part moves along with whatever it hangs from.
SceneObject& child(SceneObject& parent, const char* name, platform::Vec3 at) {
    SceneObject& o = parent.runtime().scene().create(name, &parent);
    o.set_local_position(at);
    return o;
}

platform::Collider& box(SceneObject& o, platform::Vec3 size, platform::Vec3 center, platform::Layer layer,
                        bool trigger) {
    auto& c = o.add<platform::Collider>();
    c.size = size;
    c.center = center;
    c.layer = layer;
    c.trigger = trigger;
    return c;
}

void mesh(SceneObject& o, const char* shape, platform::Vec3 size, platform::Vec3 color,
          platform::Vec3 center) {
    // The offset goes into the renderer's center and leaves the object's own transform alone,
    // whereas piece places the object itself.
    auto& m = o.add<platform::MeshRenderer>();
    m.mesh = shape;
    m.size = size;
    m.color = color;
    m.center = center;
}

platform::MeshRenderer& piece(SceneObject& parent, const char* name, const char* shape, platform::Vec3 at,
                              platform::Vec3 size, platform::Vec3 color, platform::Quat rotation) {
    SceneObject& o = child(parent, name, at);
    o.set_local_rotation(rotation);
    auto& m = o.add<platform::MeshRenderer>();
    m.mesh = shape;
    m.size = size;
    m.color = color;
    return m;
}

platform::Button& button(SceneObject& parent, const char* name, platform::Rect rect, const char* caption) {
    SceneObject& o = child(parent, name);
    auto& b = o.add<platform::Button>();
    b.rect = rect;
    auto& t = child(o, (std::string(name) + "label").c_str()).add<platform::Text>();
    t.text = caption;
    // Button and caption get the same rect, in the same coordinates and not relative to each
    // other. Code that moves the button later has to move the caption's rect too.
    t.rect = rect;
    return b;
}

platform::Text& label(SceneObject& parent, const char* name, platform::Rect rect, float font) {
    auto& t = child(parent, name).add<platform::Text>();
    t.rect = rect;
    t.font_size = font;
    return t;
}

platform::Image& picture(SceneObject& parent, const char* name, platform::Rect rect, const char* sprite) {
    auto& image = child(parent, name).add<platform::Image>();
    image.rect = rect;
    image.sprite = sprite;
    return image;
}

}  // namespace scenes
