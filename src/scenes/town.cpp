#include "scenes/town.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "actors/archerposer.h"
#include "actors/horseposer.h"
#include "content/scenebuilder.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "run/horsecontroller.h"
#include "scenes/sceneparts.h"
#include "scenes/townfigures.h"
#include "scenes/townprops.h"
#include "scenes/townscenery.h"

namespace scenes {

using platform::SceneObject;

namespace {

constexpr float kLaneWidth = 6;
constexpr float kRoadWidth = 3 * kLaneWidth + 6;

// The four segments in street order, the holder each keeps its coin places under, and the anchor
// at its far end where the next one goes.
struct SegmentNames {
    std::string_view segment;
    const char* coins;
    const char* anchor;
};
constexpr SegmentNames kSegments[4] = {
    {"trackone", "trackonecoins", "tracktwopos"},
    {"tracktwo", "tracktwocoins", "trackthreepos"},
    {"trackthree", "trackthreecoins", "trackfourpos"},
    {"track4", "trackfourcoins", "trackonepos"},
};

int segment_index(const SceneObject& segment) {
    for (int i = 0; i < 4; ++i)
        if (kSegments[i].segment == segment.name()) return i;
    return -1;
}

// What the street layout puts on one segment: coin places under its holder, enemy markers and
// props on the segment itself.
void lay_street(SceneObject& segment, const std::vector<StreetItem>& items, SceneObject& coins) {
    for (const StreetItem& item : items) {
        const float x = static_cast<float>(item.lane) * kLaneWidth;
        switch (item.kind) {
            case StreetItem::Kind::Coins:
                for (int i = 0; i < item.count; ++i)
                    child(coins, "coinplace", {x, 1, item.z + static_cast<float>(i) * item.spacing});
                break;
            case StreetItem::Kind::Enemy:
                child(segment, "enemymarker", {x, 0, item.z});
                break;
            default:
                build_prop(segment, item.kind, {x, 0, item.z});
                break;
        }
    }
}

}  // namespace

// The parts of content/town.scene that rules make: the street from its layout, the houses along
// it, the figures and the flock.
content::Pieces town_pieces(platform::Runtime& rt, const TownSettings& settings) {
    content::Pieces p;
    p["street"] = [&settings](SceneObject& segment) {
        const int i = segment_index(segment);
        SceneObject* coins = i < 0 ? nullptr : segment.find_child(kSegments[i].coins);
        if (!coins) throw std::invalid_argument("the street is laid on a track segment");
        // The scene file lays the segments' road and anchors; the street file says how long a
        // segment is, for its rows and the houses. The two must agree, or the rows overhang.
        const SceneObject* anchor = segment.find_child(kSegments[i].anchor);
        if (!anchor || anchor->local_position().z != settings.street.segment_length)
            throw std::invalid_argument(std::string(kSegments[i].segment) +
                                        "'s anchor is not one street length (" +
                                        std::to_string(settings.street.segment_length) + ") ahead");
        lay_street(segment, settings.street.segments[static_cast<std::size_t>(i)], *coins);
    };
    p["scenery"] = [&settings](SceneObject& segment) {
        dress_segment(segment, segment_index(segment), settings.street.segment_length, kRoadWidth);
    };
    p["horses"] = [](SceneObject& horse) {
        auto* poser = horse.get<horseposer>();
        SceneObject* ragdoll = horse.find_child("ragdollhorse");
        if (!poser || !ragdoll)
            throw std::invalid_argument("the horses need a horseposer and a ragdollhorse");
        poser->live = build_horse(horse, "horse");
        poser->ragdoll = build_horse(*ragdoll, "ragdoll");
        poser->ragdoll.pose->set_active(false);
    };
    p["archer"] = [](SceneObject& man) {
        auto* poser = man.get<archerposer>();
        SceneObject* bow = man.find_child("bow");
        if (!poser || !bow) throw std::invalid_argument("the archer needs an archerposer and a bow");
        poser->model = build_archer(man, *bow);
    };
    p["sky"] = [&rt](SceneObject& rider) { build_sky(rt, rider); };
    return p;
}

void build_town(platform::Runtime& rt, const TownSettings& settings) {
    build_advertising(rt, settings.ads);
    content::SceneBuilder builder(rt, content::ComponentTypes::game(), {}, town_pieces(rt, settings));
    builder.build(content::read_scene_file("town"));
    std::string why;
    auto& hc = *builder.object("player", why)->get<horsecontroller>();
    if (settings.horsespeed) hc.horsespeed = *settings.horsespeed;
    if (settings.minSpeed) hc.minSpeed = *settings.minSpeed;
    if (settings.maxSpeed) hc.maxSpeed = *settings.maxSpeed;
}

}  // namespace scenes
