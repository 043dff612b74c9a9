#pragma once
// Scene objects, their components, templates to clone, and the scene facility that finds, clones,
// destroys and loads them. Objects belong to the engine; scripts hold plain pointers, which stay
// valid until the object is destroyed (at the end of the frame that asked for it).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"

namespace engine {
class World;
}

namespace platform {

class SceneObject;
class Runtime;
class Behaviour;
class Collider;
class Animator;
class RectTransform;
class HorizontalLayout;
class ScrollRect;
class Widget;

// Anything attached to a scene object: scripts, colliders, animators, labels, sounds.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& object() const { return *object_; }
    Runtime& runtime() const;
    // A label, picture, button or slider: what the screen's overlay draws and the pointer presses.
    bool is_widget() const { return (kinds_ & kWidget) != 0; }

    // Components of one size are carved from shared slabs, so the scripts a frame walks lie
    // close together in memory.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

protected:
    // Engine hooks for built-in components: the owning object entered or left the live hierarchy.
    virtual void on_hierarchy_active(bool /*active*/) {}

private:
    friend class SceneObject;
    friend class engine::World;
    // What a component is to the engine, known from its type when it is added, so that neither
    // adding it nor the frame's paths need a dynamic_cast to tell.
    enum Kinds : std::uint8_t { kScript = 1, kCollider = 2, kAnimator = 4, kLaidOut = 8, kWidget = 16 };
    template <class T>
    static constexpr std::uint8_t kinds_of() {
        constexpr bool laid_out = std::is_base_of_v<RectTransform, T> ||
                                  std::is_base_of_v<HorizontalLayout, T> || std::is_base_of_v<ScrollRect, T>;
        return (std::is_base_of_v<Behaviour, T> ? kScript : 0) |
               (std::is_base_of_v<Collider, T> ? kCollider : 0) |
               (std::is_base_of_v<Animator, T> ? kAnimator : 0) | (laid_out ? kLaidOut : 0) |
               (std::is_base_of_v<Widget, T> ? kWidget : 0);
    }
    SceneObject* object_ = nullptr;
    std::uint8_t kinds_ = 0;
};

// What cloning builds: a named tree of objects made by a function, and the rotation the
// template itself is stored with. A clone's root is named after its template.
struct Template {
    std::string name;
    std::function<void(SceneObject& root)> build;
    Quat rotation = Quat::identity();
};

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    // From the component slabs too: clones made together lie together.
    static void* operator new(std::size_t size) { return Component::operator new(size); }
    static void operator delete(void* p, std::size_t size) noexcept { Component::operator delete(p, size); }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag);
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    // Unique for the life of the world; Scene::find_by_id tells whether the object still exists.
    std::uint32_t id() const { return id_; }

    // Made by cloning a template (or a descendant of such a clone).
    bool is_clone() const { return clone_of_ != nullptr; }
    const Template* clone_of() const { return clone_of_; }

    SceneObject* parent() const { return parent_; }
    // Re-parents keeping the world position and rotation; nullptr detaches to the scene root.
    void set_parent(SceneObject* parent);
    const std::vector<SceneObject*>& children() const { return children_; }
    std::size_t child_count() const { return children_.size(); }
    SceneObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
    SceneObject* find_child(std::string_view name) const;

    Vec3 local_position() const { return local_position_; }
    Quat local_rotation() const;
    Vec3 local_scale() const { return local_scale_; }
    void set_local_position(Vec3 p);
    void set_local_rotation(Quat r);
    void set_local_scale(Vec3 s);

    Vec3 position() const;
    Quat rotation() const;
    // Product of the local scales up the parent chain.
    Vec3 world_scale() const;
    void set_position(Vec3 p);
    void set_rotation(Quat r);
    // Local rotation times r: a turn about the object's own axes. Each turn pulls the result back
    // to unit length (one Newton step, no square root), so an object turned every frame for hours
    // keeps a true rotation.
    void rotate(Quat r) {
        Quat q = local_rotation() * r;
        const float k = 1.5f - 0.5f * (q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
        set_local_rotation({q.w * k, q.x * k, q.y * k, q.z * k});
    }
    // Turns the object by `degrees` about its own `axis` on every frame from this one on (from the
    // next one when called between frames), with no per-frame work: the turn is worked out from
    // the frame count whenever the rotation is read, so an object nobody looks at costs nothing.
    // Setting or turning the rotation meanwhile carries on spinning from there. The spin does not
    // move the boxes of colliders on the object's children.
    void spin(Vec3 axis, float degrees);
    // Stops where the spin has turned the object to.
    void stop_spin();
    bool spinning() const { return spin_.degrees != 0; }

    // Where the object is in the world, worked out in one walk: reading several points of one
    // object (or of its children), ask once and transform from it.
    struct Placement {
        Vec3 position;
        Quat rotation;
        Vec3 scale;  // the product of the local scales up the parent chain
        Vec3 transform_point(Vec3 local) const {
            return position + rotation * Vec3{local.x * scale.x, local.y * scale.y, local.z * scale.z};
        }
    };
    Placement placement() const;

    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }
    Vec3 transform_point(Vec3 local) const;

    template <class T>
    T* get() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* get_in_children() const {
        if (auto* t = get<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->get_in_children<T>()) return t;
        return nullptr;
    }
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        ref.kinds_ = Component::kinds_of<T>();
        attach(std::move(owned));
        return ref;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The running game this object lives in.
    Runtime& runtime() const;
    engine::World& world() const { return *world_; }

private:
    friend class engine::World;
    SceneObject(engine::World& world, std::string name);
    void attach(std::unique_ptr<Component> c);
    void transform_changed();
    void refresh_hierarchy_active();
    Quat spin_turn() const;  // how far the spin has turned the object by now

    // The transform and the flags a frame reads come first, so that turning or moving an object
    // touches one or two cache lines of it.
    engine::World* world_;
    SceneObject* parent_ = nullptr;
    std::vector<SceneObject*> children_;
    Quat local_rotation_{};
    Vec3 local_position_{};
    Vec3 local_scale_{1, 1, 1};
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;  // true once the engine has brought the object to life
    bool live_ = false;                 // built and handed to the engine
    bool destroyed_ = false;
    bool survives_loads_ = false;
    std::uint32_t id_ = 0;
    struct Spin {
        Vec3 axis{0, 1, 0};
        float degrees = 0;  // per frame; 0: not spinning
        std::int64_t from_frame = 0;
    } spin_;
    const Template* clone_of_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string name_;
    std::string tag_;
    std::vector<Collider*> colliders_;  // own colliders, in attach order: a move tells the physics world
    int subtree_colliders_ = 0;         // its own and its descendants': a move of a subtree without any
                                        // tells nobody
    void add_subtree_colliders(int n);  // to this object and its ancestors
};

// The scene facility: what scripts and scene content ask of the current scene.
class Scene {
public:
    virtual ~Scene() = default;

    // A new object at the root (or under parent), alive from the end of the current build.
    virtual SceneObject& create(std::string name, SceneObject* parent = nullptr) = 0;
    virtual SceneObject& clone(const Template& t, Vec3 position, Quat rotation) = 0;
    // Destroyed at the end of this frame, or after delay seconds of game time.
    virtual void destroy(SceneObject& object, float delay = 0) = 0;
    virtual void keep_across_loads(SceneObject& object) = 0;

    virtual SceneObject* find_with_tag(std::string_view tag) const = 0;
    virtual SceneObject* find(std::string_view name) const = 0;
    // The object with that id, or nullptr once it has been destroyed.
    virtual SceneObject* find_by_id(std::uint32_t id) const = 0;

    // The switch happens on a later frame; the old scene's objects go then.
    virtual void load_async(std::string name) = 0;
    virtual const std::string& active_name() const = 0;
};

}  // namespace platform
