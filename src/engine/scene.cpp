#include "platform/scene.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"

namespace platform {

Runtime& Component::runtime() const {
    return object_->world();
}

Runtime& SceneObject::runtime() const {
    return *world_;
}

SceneObject::SceneObject(engine::World& world, std::string name) : world_(&world), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    components_.push_back(std::move(c));
    world_->component_attached(*this, *components_.back());
}

void SceneObject::set_tag(std::string tag) {
    if (tag == tag_) return;
    world_->tag_changed(*this, tag_, tag);
    tag_ = std::move(tag);
}

void SceneObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    refresh_hierarchy_active();
}

void SceneObject::refresh_hierarchy_active() {
    bool now = live_ && !destroyed_ && active_self_ && (!parent_ || parent_->active_in_hierarchy_);
    if (now != active_in_hierarchy_) {
        active_in_hierarchy_ = now;
        world_->object_hierarchy_changed(*this, now);
    }
    // A script may have re-parented or destroyed children while being told: walk a copy.
    auto kids = children_;
    for (auto* ch : kids) ch->refresh_hierarchy_active();
}

void SceneObject::set_parent(SceneObject* parent) {
    if (parent == parent_ || parent == this) return;
    Vec3 p = position();
    Quat r = rotation();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
        parent_->add_subtree_colliders(-subtree_colliders_);
    }
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        parent_->add_subtree_colliders(subtree_colliders_);
    }
    set_position(p);
    set_rotation(r);
    refresh_hierarchy_active();
}

SceneObject* SceneObject::find_child(std::string_view name) const {
    for (auto* ch : children_)
        if (ch->name_ == name) return ch;
    return nullptr;
}

void SceneObject::set_local_position(Vec3 p) {
    local_position_ = p;
    transform_changed();
}

Quat SceneObject::local_rotation() const {
    return spinning() ? local_rotation_ * spin_turn() : local_rotation_;
}

Quat SceneObject::spin_turn() const {
    const std::int64_t turns = world_->clock().frame_count() - spin_.from_frame + 1;
    if (turns <= 0) return Quat::identity();
    // Reduced in double precision: after hours of frames the angle is still exact to the degree.
    const double degrees = std::fmod(static_cast<double>(turns) * spin_.degrees, 360.0);
    return Quat::angle_axis(static_cast<float>(degrees), spin_.axis);
}

void SceneObject::spin(Vec3 axis, float degrees) {
    stop_spin();
    const std::int64_t now = world_->clock().frame_count();
    spin_ = {axis.normalized(), degrees, world_->in_frame() ? now : now + 1};
}

void SceneObject::stop_spin() {
    if (!spinning()) return;
    local_rotation_ = local_rotation();
    spin_.degrees = 0;
}

void SceneObject::set_local_rotation(Quat r) {
    // While spinning, the stored rotation is the one the spin turns from.
    local_rotation_ = spinning() ? r * spin_turn().inverse() : r;
    // Boxes ignore rotation, so a turn moves only the children's boxes (a spinning coin's stays),
    // and a figure's limbs, with no collider below them, tell nobody.
    if (live_ && subtree_colliders_ > static_cast<int>(colliders_.size()))
        for (auto* ch : children_) world_->transform_changed(*ch);
}

void SceneObject::set_local_scale(Vec3 s) {
    local_scale_ = s;
    transform_changed();
}

Vec3 SceneObject::world_scale() const {
    Vec3 s = local_scale_;
    for (auto* p = parent_; p; p = p->parent_)
        s = {s.x * p->local_scale_.x, s.y * p->local_scale_.y, s.z * p->local_scale_.z};
    return s;
}

SceneObject::Placement SceneObject::placement() const {
    // One walk from the root down, carrying each level's position and rotation to the next:
    // worked out level by level, every level redid the rotations of all the levels above it.
    // Each product is taken as the level-by-level rule takes it, so the result is the same.
    constexpr int kChain = 16;  // deeper figures start from the position of their 16th ancestor
    const SceneObject* chain[kChain];
    int n = 0;
    for (const SceneObject* o = this; o && n < kChain; o = o->parent_) chain[n++] = o;
    const SceneObject* top = chain[n - 1];
    Vec3 at = top->position();
    Quat turn = top->rotation();
    for (int i = n - 2; i >= 0; --i) {
        const Vec3 s = chain[i + 1]->world_scale();
        const Vec3 p = chain[i]->local_position_;
        at = at + turn * Vec3{p.x * s.x, p.y * s.y, p.z * s.z};
        turn = turn * chain[i]->local_rotation();
    }
    return {at, turn, world_scale()};
}

Vec3 SceneObject::transform_point(Vec3 local) const {
    return placement().transform_point(local);
}

Vec3 SceneObject::position() const {
    return parent_ ? parent_->transform_point(local_position_) : local_position_;
}

Quat SceneObject::rotation() const {
    return parent_ ? parent_->rotation() * local_rotation() : local_rotation();
}

void SceneObject::set_position(Vec3 p) {
    if (!parent_) {
        set_local_position(p);
        return;
    }
    Vec3 s = parent_->world_scale();
    Vec3 local = parent_->rotation().inverse() * (p - parent_->position());
    auto safe = [](float v, float by) { return by != 0 ? v / by : v; };
    set_local_position({safe(local.x, s.x), safe(local.y, s.y), safe(local.z, s.z)});
}

void SceneObject::set_rotation(Quat r) {
    set_local_rotation(parent_ ? (parent_->rotation().inverse() * r).normalized() : r);
}

void SceneObject::add_subtree_colliders(int n) {
    for (SceneObject* o = this; o; o = o->parent_) o->subtree_colliders_ += n;
}

void SceneObject::transform_changed() {
    if (live_) world_->transform_changed(*this);
}

}  // namespace platform
