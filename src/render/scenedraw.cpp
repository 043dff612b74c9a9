#include "render/scenedraw.h"

#include <glm/gtc/matrix_transform.hpp>
#include <typeinfo>
#include <unordered_set>

#include "engine/world.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace render {

namespace {

using platform::SceneObject;

glm::vec3 to_glm(platform::Vec3 v) {
    return {v.x, v.y, v.z};
}
glm::quat to_glm(platform::Quat q) {
    return {q.w, q.x, q.y, q.z};
}

void collect_widgets(const SceneObject& o, const Pointer& pointer, DrawList& out) {
    if (!o.active_in_hierarchy()) return;
    const bool has_image = o.get<platform::Image>() != nullptr;
    for (const auto& c : o.components()) {
        UiItem item;
        if (auto* image = dynamic_cast<const platform::Image*>(c.get())) {
            item.kind = UiItem::Kind::Image;
            item.rect = image->rect;
            item.color = {image->color.x, image->color.y, image->color.z, 1};
            item.sprite = image->sprite;
            item.fill = image->fill_amount;
        } else if (auto* text = dynamic_cast<const platform::Text*>(c.get())) {
            if (text->text.empty()) continue;
            item.kind = UiItem::Kind::Text;
            item.rect = text->rect;
            item.text = text->text;
            item.font_size = text->font_size;
        } else if (auto* button = dynamic_cast<const platform::Button*>(c.get())) {
            item.kind = UiItem::Kind::Button;
            item.rect = button->rect;
            if (!button->interactable)
                item.look = WidgetLook::Disabled;
            else if (pointer.pressed == o.id())
                item.look = WidgetLook::Pressed;
            else if (pointer.hovered == o.id())
                item.look = WidgetLook::Hover;
            // A button with a picture of its own shows the picture; the look only tints it.
            if (has_image) {
                for (auto it = out.ui.rbegin(); it != out.ui.rend(); ++it)
                    if (it->kind == UiItem::Kind::Image) {
                        it->look = item.look;
                        break;
                    }
                continue;
            }
        } else if (auto* slider = dynamic_cast<const platform::Slider*>(c.get())) {
            item.kind = UiItem::Kind::Slider;
            item.rect = slider->rect;
            const float span = slider->max - slider->min;
            item.fill = span > 0 ? (slider->value() - slider->min) / span : 0;
            if (pointer.pressed == o.id())
                item.look = WidgetLook::Pressed;
            else if (pointer.hovered == o.id())
                item.look = WidgetLook::Hover;
        } else {
            continue;
        }
        if (auto* w = dynamic_cast<const platform::Widget*>(c.get())) {
            item.clipped = w->clipped;
            item.clip = w->clip;
        }
        out.ui.push_back(std::move(item));
    }
    for (const auto* child : o.children()) collect_widgets(*child, pointer, out);
}

using Pose = SceneObject::Placement;

// An object's placement worked out from its parent's, by the runtime's own rule (a child's
// position is its parent's transform of its local one; the scale is the product of the local
// scales, unturned).
Pose pose_in(const SceneObject& o, const Pose* parent) {
    const platform::Vec3 s = o.local_scale();
    if (!parent) return {o.local_position(), o.local_rotation(), s};
    const platform::Vec3 ps = parent->scale;
    return {parent->transform_point(o.local_position()),
            parent->rotation * o.local_rotation(),
            {s.x * ps.x, s.y * ps.y, s.z * ps.z}};
}

MeshDraw mesh_draw(const Pose& pose, const platform::MeshRenderer& r, const MeshLibrary& meshes) {
    const glm::vec3 size = to_glm(r.size);
    MeshDraw d;
    d.mesh = meshes.find(r.mesh, size);
    d.world = glm::translate(glm::mat4(1), to_glm(pose.position)) * glm::mat4_cast(to_glm(pose.rotation)) *
              glm::scale(glm::mat4(1), to_glm(pose.scale)) * glm::translate(glm::mat4(1), to_glm(r.center)) *
              glm::scale(glm::mat4(1), size);
    d.color = {r.color.x, r.color.y, r.color.z, meshes.meshes()[static_cast<std::size_t>(d.mesh)].alpha};
    // A main texture paints instead of the colour: its base, and its pattern in its accent.
    if (!r.materials.empty())
        if (const platform::Texture* t = r.materials.front().main_texture) {
            d.color = {t->base.x, t->base.y, t->base.z, d.color.a};
            d.accent = {t->accent.x, t->accent.y, t->accent.z, static_cast<float>(t->pattern)};
        }
    return d;
}

// Walks the shown part of the scene from its roots down, so that each object's place is worked
// out once from its parent's: asked of each object alone, a child would redo its parents' every
// frame, and a long run has thousands of coins.
class SceneWalk {
public:
    SceneWalk(const MeshLibrary& meshes, DrawList& out) : meshes_(meshes), out_(out) {}

    void visit(const SceneObject& o, const Pose* parent, const SceneObject& root) {
        if (!o.active_in_hierarchy()) return;
        const Pose pose = pose_in(o, parent);
        for (const auto& c : o.components()) {
            const platform::Component* component = c.get();
            const std::type_info& type = typeid(*component);
            if (type == typeid(platform::MeshRenderer)) {
                const auto* r = static_cast<const platform::MeshRenderer*>(component);
                if (r->enabled()) shown_.push_back({pose, r});
            } else if (type == typeid(platform::Camera)) {
                const auto* cam = static_cast<const platform::Camera*>(component);
                if (cam->activation() < newest_camera_) continue;
                newest_camera_ = cam->activation();
                out_.view.has_camera = true;
                out_.view.position = to_glm(pose.position);
                out_.view.rotation = to_glm(pose.rotation);
                out_.view.field_of_view = cam->field_of_view;
                out_.view.far_plane = cam->far_plane;
            } else if (component->is_widget()) {
                ui_roots_.insert(&root);
            }
        }
        for (const SceneObject* child : o.children()) visit(*child, &pose, root);
    }
    bool has_widgets(const SceneObject& root) const { return ui_roots_.count(&root) > 0; }

    // The meshes found, but those wholly behind the camera (a long run's coins left behind):
    // whatever the view's width, they cannot show, and need no place worked out for drawing.
    void add_meshes() {
        const platform::Vec3 eye{out_.view.position.x, out_.view.position.y, out_.view.position.z};
        const glm::vec3 f = out_.view.rotation * glm::vec3{0, 0, 1};
        const platform::Vec3 ahead{f.x, f.y, f.z};
        for (const auto& [pose, r] : shown_) {
            const platform::Vec3 s = pose.scale;
            const platform::Vec3 size{r->size.x * s.x, r->size.y * s.y, r->size.z * s.z};
            const platform::Vec3 centre = pose.transform_point(r->center);
            if (out_.view.has_camera && platform::dot(centre - eye, ahead) < -0.5f * size.length()) {
                ++out_.behind_camera;
                continue;
            }
            out_.meshes.push_back(mesh_draw(pose, *r, meshes_));
        }
    }

private:
    const MeshLibrary& meshes_;
    DrawList& out_;
    std::vector<std::pair<Pose, const platform::MeshRenderer*>> shown_;
    std::uint64_t newest_camera_ = 0;
    std::unordered_set<const SceneObject*> ui_roots_;
};

}  // namespace

void collect_scene(engine::World& world, const MeshLibrary& meshes, const Pointer& pointer, DrawList& out) {
    out.clear();
    out.curve_strength = world.render_state().global_float("_CurveStrength");
    SceneWalk walk(meshes, out);
    for (const SceneObject* o : world.objects())
        if (!o->parent()) walk.visit(*o, nullptr, *o);
    walk.add_meshes();
    // Widgets are drawn in hierarchy order, parents under their children.
    for (const SceneObject* o : world.objects())
        if (!o->parent() && walk.has_widgets(*o)) collect_widgets(*o, pointer, out);
}

}  // namespace render
