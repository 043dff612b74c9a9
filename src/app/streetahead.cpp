#include "app/streetahead.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"
#include "platform/physics.h"
#include "run/horsecontroller.h"
#include "scenes/townlayers.h"

namespace app {

namespace {

// What a child of a segment is, by its tag and, for the untagged obstacles, by its height: a
// hurdle can be jumped, a barrier cannot. Empty for the segment's looks and volumes.
std::string_view kind_on_segment(const platform::SceneObject& o, const platform::Collider& c) {
    if (c.layer != scenes::layers::street) return {};
    const std::string& tag = o.tag();
    if (tag == "gem" || tag == "magnet" || tag == "quad") return tag;
    if (tag == "current") return "boost";
    if (tag == "coin") return {};  // coins are clones, counted below
    return c.size.y * o.world_scale().y < 1 ? "lowblock" : "block";
}

}  // namespace

std::vector<AheadItem> street_ahead(engine::World& world, float range) {
    std::vector<AheadItem> out;
    auto* rider = world.find_with_tag("Player");
    auto* hc = rider ? rider->get<horsecontroller>() : nullptr;
    if (!hc) return out;
    const float z = rider->position().z;
    auto add = [&](const platform::Vec3& p, std::string_view kind) {
        const float distance = p.z - z;
        // A little behind still counts: the rider's body reaches past its middle.
        if (distance < -3 || distance > range) return;
        const int lane = static_cast<int>(std::lround(p.x / 6));
        if (lane >= -1 && lane <= 1) out.push_back({lane, distance, kind});
    };
    for (auto* seg : {hc->trackone, hc->tracktwo, hc->trackthree, hc->track4}) {
        if (!seg || !seg->active_in_hierarchy()) continue;
        for (auto* o : seg->children()) {
            auto* c = o->get<platform::Collider>();
            if (!c || !c->enabled() || !o->active_in_hierarchy()) continue;
            if (auto kind = kind_on_segment(*o, *c); !kind.empty()) add(o->position(), kind);
        }
    }
    // Enemies and coins are clones of their own, made as the segments are filled.
    for (auto* o : world.objects()) {
        if (o->parent() || !o->active_in_hierarchy()) continue;
        if (o->clone_of() == hc->coin) {
            add(o->position(), "coin");
        } else if (o->clone_of() == hc->enemy) {
            // A dead enemy falls where it stood and stops nobody.
            auto* c = o->get<platform::Collider>();
            if (c && c->enabled() && c->layer == scenes::layers::enemy) add(o->position(), "enemy");
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const AheadItem& a, const AheadItem& b) { return a.distance < b.distance; });
    return out;
}

}  // namespace app
