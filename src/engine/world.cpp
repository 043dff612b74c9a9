#include "engine/world.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/prefs.h"

namespace engine {

using platform::Behaviour;
using platform::SceneObject;

World::World(WorldConfig config, platform::PrefsStore& prefs, LogSink& log)
    : config_(std::move(config)),
      prefs_(prefs),
      commits_(dynamic_cast<GroupedCommits*>(&prefs)),
      log_(log),
      clock_(config_.seed),
      input_(config_.screen_width, config_.screen_height),
      ui_(config_.screen_width, config_.screen_height, config_.safe_area),
      app_(log, clock_),
      hooks_(make_stand_in_hooks(*this, log, config_.sdks)) {
    if (config_.fresh_start) config_.fresh_start();
}

World::~World() {
    // The replay gives the game its run-wide values back before the game goes.
    theatre_.reset();
    // SDK answers still on their way would call into scripts that are about to go.
    hooks_->shutdown();
    // Tear down in creation order so scripts can still unsubscribe from what outlives them.
    auto all = order_;
    for (auto* o : all)
        if (!o->parent_ && !o->destroyed_) destroy_now(*o);
    routines_.destroy_all();
}

void World::register_scene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}

bool World::load_now(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        log_.error("no scene named \"" + name + "\"");
        return false;
    }
    active_scene_ = name;
    ++scene_loads_;
    const Dispatch build(*this);
    ++building_;
    it->second(*this);
    --building_;
    finish_build();
    return true;
}

// ---- objects ----

SceneObject& World::make_object(std::string name, SceneObject* parent) {
    std::unique_ptr<SceneObject> owned(new SceneObject(*this, std::move(name)));
    SceneObject& o = *owned;
    o.id_ = next_id_++;
    if (parent) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
        o.clone_of_ = parent->clone_of_;
    }
    objects_by_id_.emplace(o.id_, std::move(owned));
    order_.push_back(&o);
    built_.push_back(&o);
    return o;
}

SceneObject& World::create(std::string name, SceneObject* parent) {
    SceneObject& o = make_object(std::move(name), parent);
    if (building_ == 0) finish_build();
    return o;
}

SceneObject& World::clone(const platform::Template& t, platform::Vec3 position, platform::Quat rotation) {
    ++building_;
    SceneObject& root = make_object(t.name, nullptr);
    root.clone_of_ = &t;
    root.local_position_ = position;
    root.local_rotation_ = rotation;
    if (t.build) t.build(root);
    --building_;
    if (building_ == 0) finish_build();
    return root;
}

void World::finish_build() {
    // Parents were made before their children, so walking in creation order brings each object
    // to life after its parent.
    auto batch = std::exchange(built_, {});
    for (auto* o : batch) o->live_ = true;
    for (auto* o : batch)
        if (!o->destroyed_) bring_to_life(*o);
}

void World::bring_to_life(SceneObject& o) {
    bool now = o.active_self_ && (!o.parent_ || o.parent_->active_in_hierarchy_);
    if (now && !o.active_in_hierarchy_) {
        o.active_in_hierarchy_ = true;
        object_hierarchy_changed(o, true);
    }
}

Behaviour* World::script(platform::Component& c) {
    return (c.kinds_ & platform::Component::kScript) != 0 ? static_cast<Behaviour*>(&c) : nullptr;
}

void World::component_attached(SceneObject& o, platform::Component& c) {
    using K = platform::Component::Kinds;
    if ((c.kinds_ & K::kCollider) != 0) {
        o.colliders_.push_back(static_cast<platform::Collider*>(&c));
        o.add_subtree_colliders(1);
    }
    if ((c.kinds_ & K::kAnimator) != 0) animators_.push_back(static_cast<platform::Animator*>(&c));
    if ((c.kinds_ & K::kLaidOut) != 0) ui_layout_.attach(c);
    // Added to an object that is already alive: it starts at once.
    if (o.active_in_hierarchy_) {
        c.on_hierarchy_active(true);
        if (auto* b = script(c)) set_behaviour_live(*b, true);
    }
}

void World::object_hierarchy_changed(SceneObject& o, bool active) {
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        platform::Component& c = *o.components_[i];
        c.on_hierarchy_active(active);
        if (auto* b = script(c)) set_behaviour_live(*b, active);
        if (o.active_in_hierarchy_ != active) return;  // a script switched its object back
    }
}

void World::behaviour_enabled_changed(Behaviour& b) {
    if (b.created_ && b.object().active_in_hierarchy_) set_behaviour_live(b, true);
    if (!b.enabled_) set_behaviour_live(b, false);
}

void World::resume_frame_calls(Behaviour& b) {
    if (b.object().destroyed_) return;
    frame_list_.push_back(&b);
    b.in_frame_list_ = true;
}

void World::set_behaviour_live(Behaviour& b, bool live) {
    const Dispatch call(*this);
    if (live) {
        if (!b.created_) {
            b.created_ = true;
            behaviours_.push_back(&b);
            b.on_create();
        }
        if (b.enabled_ && !b.enable_called_ && b.object().active_in_hierarchy_) {
            b.enable_called_ = true;
            b.on_enable();
            if (!b.started_) starting_.push_back(&b);
        }
    } else {
        if (b.enable_called_) {
            b.enable_called_ = false;
            b.on_disable();
        }
        // A routine stops with its object; delayed calls do not.
        if (!b.object().active_in_hierarchy_) routines_.stop_of(b);
    }
}

void World::transform_changed(SceneObject& o) {
    if (o.subtree_colliders_ == 0) return;
    for (auto* col : o.colliders_) physics_.moved(*col);
    for (auto* ch : o.children_) transform_changed(*ch);
}

void World::destroy(SceneObject& o, float delay) {
    if (o.destroyed_) return;
    if (delay <= 0) {
        doomed_.push_back(o.id_);
        return;
    }
    timed_destroys_.push_back({clock_.time() + delay, destroy_seq_++, o.id_});
    std::push_heap(timed_destroys_.begin(), timed_destroys_.end(), DueLater{});
}

void World::destroy_now(SceneObject& o) {
    if (o.destroyed_) return;
    const Dispatch call(*this);
    // Children go first, so a parent's scripts are told last, as on a scene unload.
    auto kids = o.children_;
    for (auto* ch : kids) destroy_now(*ch);
    if (o.active_in_hierarchy_) {
        o.active_in_hierarchy_ = false;
        object_hierarchy_changed(o, false);
    }
    o.destroyed_ = true;
    for (auto& c : o.components_) {
        if (auto* b = script(*c)) {
            if (b->created_) b->on_destroy();
            drop_calls_of(*b);
            std::replace(frame_list_.begin(), frame_list_.end(), b, static_cast<Behaviour*>(nullptr));
            std::replace(after_list_.begin(), after_list_.end(), b, static_cast<Behaviour*>(nullptr));
            std::replace(starting_.begin(), starting_.end(), b, static_cast<Behaviour*>(nullptr));
            std::replace(behaviours_.begin(), behaviours_.end(), b, static_cast<Behaviour*>(nullptr));
        }
        if ((c->kinds_ & platform::Component::kAnimator) != 0)
            std::replace(animators_.begin(), animators_.end(), static_cast<platform::Animator*>(c.get()),
                         static_cast<platform::Animator*>(nullptr));
        if ((c->kinds_ & platform::Component::kLaidOut) != 0) ui_layout_.forget(*c);
    }
    if (o.parent_) {
        auto& sib = o.parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &o), sib.end());
        o.parent_->add_subtree_colliders(-o.subtree_colliders_);
        o.parent_ = nullptr;
    }
    if (!o.tag_.empty()) std::erase(tagged_[o.tag_], &o);
    graveyard_.push_back(o.id_);
}

void World::keep_across_loads(SceneObject& o) {
    SceneObject* root = &o;
    while (root->parent_) root = root->parent_;
    root->survives_loads_ = true;
}

void World::tag_changed(SceneObject& o, const std::string& from, const std::string& to) {
    if (!from.empty()) std::erase(tagged_[from], &o);
    if (to.empty()) return;
    // Kept in creation order, as a walk over every object would find them.
    auto& list = tagged_[to];
    list.insert(std::upper_bound(list.begin(), list.end(), &o,
                                 [](const SceneObject* a, const SceneObject* b) { return a->id_ < b->id_; }),
                &o);
}

SceneObject* World::find_with_tag(std::string_view tag) const {
    auto it = tagged_.find(tag);
    if (it == tagged_.end()) return nullptr;
    for (auto* o : it->second)
        if (!o->destroyed_ && o->active_in_hierarchy_) return o;
    return nullptr;
}

SceneObject* World::find(std::string_view name) const {
    for (auto* o : order_)
        if (!o->destroyed_ && o->active_in_hierarchy_ && o->name_ == name) return o;
    return nullptr;
}

SceneObject* World::find_by_id(std::uint32_t id) const {
    auto it = objects_by_id_.find(id);
    return it == objects_by_id_.end() || it->second->destroyed_ ? nullptr : it->second.get();
}

std::vector<platform::Animator*> World::animators() const {
    std::vector<platform::Animator*> out;
    for (auto* a : animators_)
        if (a) out.push_back(a);
    return out;
}

void World::load_async(std::string name) {
    // The switch comes at the end of the first frame after the one that asked (asked between
    // frames, after the next one) by which kMinLoadSeconds of unscaled clock have passed: the
    // asking scene runs on behind its loading panel meanwhile, and its delayed calls of the
    // first moments (the menu's interstitial request) still come.
    pending_scene_ = std::move(name);
    pending_scene_frame_ = clock_.frame_count() + (in_frame_ ? 0 : 1);
    pending_scene_due_ = clock_.unscaled_time() + kMinLoadSeconds;
}

// ---- delayed calls and routines ----

void World::schedule(Behaviour& b, float seconds, float period, Behaviour::Thunk fn, std::string_view name) {
    if (b.object().destroyed_) return;
    calls_.add(clock_.time() + seconds, b, fn, period, name);
}

void World::drop_calls_of(Behaviour& b) {
    calls_.drop(b);
    routines_.stop_of(b);
}

void World::start_routine(Behaviour& b, platform::Routine routine) {
    auto h = routine.release();
    if (!h) return;
    if (!b.object().active_in_hierarchy_) {
        h.destroy();
        return;
    }
    resume(routines_.add(b, h));
}

void World::resume(std::size_t i) {
    const Dispatch step(*this);
    routines_.step(i, clock_);
}

// ---- the frame ----

// One frame, phase by phase as docs/frame.md lists them (13, sound, and 14, rendering, are the backends').
bool World::frame(double unscaled_dt) {
    if (theatre_) {
        // The game stands still and records nothing while its replay plays.
        if (!theatre_->frame()) {
            theatre_.reset();
            input_.set_closed(false);
        }
        return true;
    }
    bool running = true;
    if (!journal_) {
        running = step(unscaled_dt);
    } else {
        journal_->frame_begins(unscaled_dt);
        running = step(unscaled_dt);
        journal_->frame_ended();
    }
    if (const std::string which = app_.take_watch_request(); !which.empty() && theatre_maker_ && running) {
        theatre_ = theatre_maker_(which);
        if (theatre_) input_.set_closed(true);
    }
    return running;
}

World& World::on_screen() {
    return theatre_ ? theatre_->stage() : *this;
}

bool World::step(double unscaled_dt) {
    // 0. Suspended behind a full-screen advert: none of the phases below runs. Whatever the last
    //    frame's SDK worker did counts, so the answer is the same on every run.
    hooks_->settle();
    if (hooks_->suspend_app()) {
        suspended_frame(unscaled_dt);
        return !app_.quit_requested();
    }
    const bool covered = hooks_->cover_app();

    // 1. Clock.
    clock_.begin_frame(unscaled_dt);
    in_frame_ = true;
    const double now = clock_.time() + kTimeEpsilon;

    // 1b. SDK stand-ins: last frame's worker joined, queued main-thread actions and due answers
    //     (after a suspension, everything that fell due meanwhile, in order).
    {
        const Dispatch answers(*this);
        hooks_->begin_frame();
    }

    // 2. Input: the game-services client's answers to earlier requests, then this frame's keys and touches
    //    (none while the consent form is in front); swipe ends go to their handlers and touches drag
    //    scroll views.
    {
        const Dispatch handlers(*this);
        hooks_->deliver_answers();
        if (covered) input_.drop_queued();
        input_.dispatch();
        ui_layout_.drag(input_.touches(), ui_.screen_width(), ui_.screen_height());
    }

    // 3. First-frame calls of scripts enabled since the last frame, in the order they were enabled.
    while (!starting_.empty()) {
        auto batch = std::exchange(starting_, {});
        DispatchRun calls(*this);
        for (auto* b : batch) {
            if (!b || b->started_ || !b->enable_called_) continue;
            b->started_ = true;
            b->on_first_frame();
            calls.returned();
            frame_list_.push_back(b);
            b->in_frame_list_ = true;
            after_list_.push_back(b);
        }
    }

    // 4. Per-frame calls, in the order the scripts started. Scripts that have no per-frame work
    //    say so on their first call and drop out of the list.
    //    Paused ones leave it too, until they resume.
    {
        DispatchRun frame_calls(*this);
        for (std::size_t i = 0, n = frame_list_.size(); i < n; ++i) {
            Behaviour* b = frame_list_[i];
            if (!b || !b->enable_called_) continue;
            if (b->wants_frame_) {
                b->on_frame();
                frame_calls.returned();
            }
            if (!b->wants_frame_) {
                frame_list_[i] = nullptr;
                b->in_frame_list_ = false;
                lists_have_holes_ = true;
            }
        }
    }

    // 5. Delayed calls that are due, in due order (ties in the order they were scheduled). Calls
    //    scheduled now for now wait for the next frame.
    for (const auto& c : calls_.take_due(now)) {
        if (!c.target || c.target->object().destroyed_) continue;
        if (c.period >= 0) calls_.repeat(c);
        const Dispatch call(*this);
        c.fn(*c.target);
        // A call may have destroyed or replaced later targets; they are checked as they come.
    }

    // 6. Routines resume, in the order they were started.
    for (std::size_t i = 0, n = routines_.count(); i < n; ++i)
        if (routines_.due(i, now, clock_.frame_count())) resume(i);
    routines_.sweep();

    // 7. Slides of user-interface elements advance on unscaled time; finished ones complete.
    {
        const Dispatch completions(*this);
        tweens_.step(clock_.frame_count() > 0 ? clock_.unscaled_delta() : 0.0f);
    }

    // 8. Animation controllers advance in game time and fire their clip events.
    {
        DispatchRun clip_events(*this);
        for (std::size_t i = 0, n = animators_.size(); i < n; ++i) {
            platform::Animator* a = animators_[i];
            if (!a || !a->enabled() || !a->object().active_in_hierarchy_) continue;
            a->advance(clock_.delta());
            clip_events.returned();
        }
    }

    // 9. After-frame calls.
    {
        DispatchRun after_calls(*this);
        for (std::size_t i = 0, n = after_list_.size(); i < n; ++i) {
            Behaviour* b = after_list_[i];
            if (!b || !b->enable_called_) continue;
            b->on_after_frame();
            after_calls.returned();
            if (!b->wants_after_frame_) {
                after_list_[i] = nullptr;
                lists_have_holes_ = true;
            }
        }
    }

    // Layout: the laid-out widgets' canvas rectangles, from where the scripts left them.
    ui_layout_.layout(ui_);

    // 10. Physics: contacts that started this frame go to the scripts on both sides.
    deliver_contacts();

    // 11. Destruction: timed destroys that are due, then everything destroyed this frame.
    while (!timed_destroys_.empty() && timed_destroys_.front().due <= now) {
        std::pop_heap(timed_destroys_.begin(), timed_destroys_.end(), DueLater{});
        doomed_.push_back(timed_destroys_.back().object_id);
        timed_destroys_.pop_back();
    }
    while (!doomed_.empty()) {
        auto batch = std::exchange(doomed_, {});
        for (auto id : batch)
            if (auto* o = find_by_id(id)) destroy_now(*o);
    }
    // 12. A scene switch asked for on an earlier frame, once its load time is over.
    if (!pending_scene_.empty() && clock_.frame_count() > pending_scene_frame_ &&
        clock_.unscaled_time() + kTimeEpsilon >= pending_scene_due_)
        switch_scene();
    collect_garbage();
    // 12b. SDK answers due on a worker thread start; they are joined before the next frame.
    hooks_->end_frame();
    in_frame_ = false;
    note_cover();

    return !app_.quit_requested();
}

// As an app behind another activity on a phone: no game time, unscaled time or frame of the world
// passes, no script is called, nothing moves, and the last picture stays under the advert. The
// launch clock and the stand-ins' own clock run on; input given meanwhile is lost.
void World::suspended_frame(double unscaled_dt) {
    clock_.begin_suspended_frame(unscaled_dt);
    hooks_->begin_suspended_frame(unscaled_dt);
    input_.drop_queued();
    hooks_->end_frame();
    note_cover();
}

void World::note_cover() {
    const bool covered = hooks_->cover_app();
    newly_covered_ = covered && !covered_;
    covered_ = covered;
}

void World::deliver_contacts() {
    contacts_.clear();
    physics_.step(contacts_);
    auto tell = [this](platform::Collider& self, platform::Collider& other, bool trigger) {
        SceneObject& o = self.object();
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            auto* b = script(*o.components_[i]);
            if (!b || !b->enable_called_) continue;
            const Dispatch call(*this);
            if (trigger)
                b->on_trigger_enter(other.object());
            else
                b->on_collision_enter(other.object());
        }
    };
    for (const auto& c : contacts_) {
        // An earlier contact of this frame may have switched either side off (a killed enemy).
        auto live = [](platform::Collider* col) {
            return col->enabled() && col->object().active_in_hierarchy_ && !col->object().destroyed_;
        };
        if (!live(c.a) || !live(c.b)) continue;
        tell(*c.a, *c.b, c.trigger);
        if (live(c.a) && live(c.b)) tell(*c.b, *c.a, c.trigger);
    }
}

void World::switch_scene() {
    std::string name = std::exchange(pending_scene_, {});
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        log_.error("no scene named \"" + name + "\"");
        return;
    }
    auto all = order_;
    for (auto* o : all)
        if (!o->destroyed_ && !o->parent_ && !o->survives_loads_) destroy_now(*o);
    timed_destroys_.erase(std::remove_if(timed_destroys_.begin(), timed_destroys_.end(),
                                         [&](const PendingDestroy& d) { return !find_by_id(d.object_id); }),
                          timed_destroys_.end());
    std::make_heap(timed_destroys_.begin(), timed_destroys_.end(), DueLater{});
    collect_garbage();
    active_scene_ = name;
    ++scene_loads_;
    const Dispatch build(*this);
    ++building_;
    it->second(*this);
    --building_;
    finish_build();
}

void World::collect_garbage() {
    auto pred_null = [](auto* p) { return p == nullptr; };
    if (lists_have_holes_ || !graveyard_.empty()) {
        std::erase_if(frame_list_, pred_null);
        std::erase_if(after_list_, pred_null);
        lists_have_holes_ = false;
    }
    if (graveyard_.empty()) return;
    std::erase_if(behaviours_, pred_null);
    std::erase_if(animators_, pred_null);
    // Objects lie in id order: a few dead ones are found by halving, not by reading every object.
    if (graveyard_.size() <= 16) {
        for (auto id : graveyard_) {
            auto it = std::lower_bound(order_.begin(), order_.end(), id,
                                       [](const SceneObject* o, std::uint32_t v) { return o->id_ < v; });
            if (it != order_.end() && (*it)->id_ == id) order_.erase(it);
        }
    } else {
        std::erase_if(order_, [](SceneObject* o) { return o->destroyed_; });
    }
    for (auto id : graveyard_) objects_by_id_.erase(id);
    graveyard_.clear();
}

void World::quit() {
    // The game quits as itself: with its own run-wide values back in place.
    theatre_.reset();
    auto all = behaviours_;
    for (auto* b : all)
        if (b) {
            const Dispatch call(*this);
            b->on_app_quit();
        }
}

}  // namespace engine
