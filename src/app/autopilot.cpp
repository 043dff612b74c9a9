#include "app/autopilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "actors/death.h"
#include "engine/world.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "run/horsecontroller.h"
#include "scenes/townlayers.h"

namespace app {

namespace {

// What the rider's hazard volume can meet without harm.
bool harmless(const std::string& tag) {
    return tag == "coin" || tag == "gem" || tag == "magnet" || tag == "current" || tag == "quad";
}

struct Threat {
    float ahead;  // distance along the street from the rider's front
    bool low;     // low enough to jump
    bool enemy;
};

void press(engine::World& world, const char* name) {
    if (auto* o = world.find(name))
        if (auto* b = o->get<platform::Button>(); b && b->interactable) b->click();
}

// A collider that can stop the rider: the street's obstacles and the enemies.
platform::Collider* hazard_of(platform::SceneObject& o) {
    auto* c = o.get<platform::Collider>();
    if (!c) return nullptr;
    if (c->layer == scenes::layers::enemy) return c;
    return c->layer == scenes::layers::street && !harmless(o.tag()) ? c : nullptr;
}

}  // namespace

void Autopilot::before_frame(double clock) {
    // Nothing reaches the game behind an advert or the consent form, the autopilot's hands neither.
    if (world_.frame_hooks().cover_app()) return;
    answer_death_panel(clock);
    if (clock < hands_off_) steer(clock);
}

void Autopilot::answer_death_panel(double clock) {
    const platform::SceneObject* panel = death::instance ? death::instance->deathpanel : nullptr;
    if (!panel || !panel->active_in_hierarchy()) {
        panel_seen_ = -1;
        return;
    }
    if (panel_seen_ < 0) panel_seen_ = clock;
    if (clock - panel_seen_ < 0.5) return;  // as a person would: look first
    if (clock < hands_off_ && world_.prefs().get_int("totalgems") > 0)
        press(world_, "gemrevive");
    else
        press(world_, "giveup");
    panel_seen_ = clock;
}

void Autopilot::refresh_watch(const std::array<platform::SceneObject*, 4>& segments,
                              const platform::Template* enemy) {
    // What stands on the street belongs to its segment and stays on it.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        Watched& w = segments_[i];
        platform::SceneObject* seg = segments[i];
        if (!seg) continue;
        if (w.segment == seg->id() && w.children == seg->child_count()) continue;
        w = {seg->id(), seg->child_count(), {}};
        for (auto* o : seg->children())
            if (auto* c = hazard_of(*o)) w.hazards.emplace_back(o, c);
    }
    // Enemies are clones of their own, made as segments are filled: objects come in id order,
    // so only those newer than the last look need a glance.
    std::erase_if(enemies_, [&](const Enemy& e) { return !world_.find_by_id(e.id); });
    const auto& all = world_.objects();
    if (all.empty() || all.back()->id() <= newest_seen_) return;  // nothing made since the last look
    auto first_new =
        std::upper_bound(all.begin(), all.end(), newest_seen_,
                         [](std::uint32_t id, const platform::SceneObject* o) { return id < o->id(); });
    for (auto it = first_new; it != all.end(); ++it)
        if ((*it)->clone_of() == enemy && !(*it)->parent())
            enemies_.push_back({(*it)->id(), (*it)->get<platform::Collider>()});
    newest_seen_ = all.back()->id();
}

void Autopilot::steer(double clock) {
    auto* rider_obj = world_.find_with_tag("Player");
    if (!rider_obj) return;
    if (rider_obj->id() != rider_id_ || !rider_) {
        rider_id_ = rider_obj->id();
        rider_ = rider_obj->get<horsecontroller>();
    }
    auto* hc = rider_;
    if (!hc || !hc->enabled()) return;
    const platform::Vec3 at = rider_obj->position();
    const float speed = std::max(1.0f, horsecontroller::speed) * 10;
    const float reach = std::max(40.0f, speed * 1.2f);

    const std::array<platform::SceneObject*, 4> segments{hc->trackone, hc->tracktwo, hc->trackthree,
                                                         hc->track4};
    refresh_watch(segments, hc->enemy);

    // The nearest threat in each lane.
    Threat nearest[3];
    for (auto& t : nearest) t = {std::numeric_limits<float>::infinity(), false, false};
    auto consider = [&](platform::SceneObject* o, platform::Collider* c, auto position_of) {
        if (!o->active_in_hierarchy() || !c->enabled()) return;
        const bool enemy = c->layer == scenes::layers::enemy;
        const platform::Vec3 p = position_of(o);
        const float ahead = p.z - at.z - 2;
        if (ahead < -3 || ahead > reach) return;
        const int lane = static_cast<int>(std::lround(p.x / 6));
        if (lane < -1 || lane > 1) return;
        Threat& n = nearest[lane + 1];
        if (ahead < n.ahead) n = {ahead, !enemy && c->size.y * o->world_scale().y < 1, enemy};
    };
    const auto world_position = [](const platform::SceneObject* o) { return o->position(); };
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const platform::SceneObject* seg = segments[i];
        if (!seg || !seg->active_in_hierarchy()) continue;
        // What stands on a segment is placed from the segment's placement, read once for all.
        const platform::SceneObject::Placement place = seg->placement();
        const auto on_segment = [&](const platform::SceneObject* o) {
            return o->parent() == seg ? place.transform_point(o->local_position()) : o->position();
        };
        for (auto [o, c] : segments_[i].hazards) consider(o, c, on_segment);
    }
    for (auto& e : enemies_)
        if (auto* o = world_.find_by_id(e.id)) {
            if (!e.collider) e.collider = o->get<platform::Collider>();
            if (e.collider) consider(o, e.collider, world_position);
        }

    const int lane = hc->lane();
    const Threat& mine = nearest[lane + 1];
    // An arrow leaves the bow about 0.25 s after the swipe and drops about 4 units in its first
    // second: shoot when the enemy will be close enough not to be flown under, then hold the lane
    // until the arrow is away.
    const float release = 0.25f * speed;
    if (mine.enemy && mine.ahead > release + 30 && mine.ahead < release + 100 && clock >= next_shot_) {
        world_.input_state().queue_swipe(platform::SwipeDirection::Down);
        next_shot_ = clock + 1.0;
        next_move_ = std::max(next_move_, clock + 0.35);
    }
    if (clock < next_move_) return;
    const float danger = speed * 0.9f;  // about the time a lane change takes to clear an obstacle
    if (mine.ahead > danger) return;
    if (mine.low && mine.ahead < speed * 0.2f + 1 && hc->controller && hc->controller->grounded()) {
        world_.input_state().queue_swipe(platform::SwipeDirection::Up);
        next_move_ = clock + 0.3;
        return;
    }
    // Head for the lane with the most room, one lane at a time, through a lane that is clear for
    // long enough to cross.
    int best = lane;
    for (int l = -1; l <= 1; ++l)
        if (nearest[l + 1].ahead > nearest[best + 1].ahead + 1) best = l;
    if (best == lane) return;
    const int step = best < lane ? -1 : 1;
    if (nearest[lane + step + 1].ahead < 6) return;
    best = lane + step;
    world_.input_state().queue_swipe(best < lane ? platform::SwipeDirection::Left
                                                 : platform::SwipeDirection::Right);
    next_move_ = clock + 0.2;
}

}  // namespace app
