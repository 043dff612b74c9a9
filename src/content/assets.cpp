/*
 * Resolves a kind and a name to a constant game asset, handed out as an untyped pointer.
 * find_asset picks the lookup by kind, and the helpers search the clip table, the horse looks or
 * the animator graphs. Only the chosen horse depends on the player's saved preferences. An unknown
 * kind or name gives null.
 */
#include "content/assets.h"

#include <algorithm>
#include <map>
#include <span>
#include <string>

#include "content/contentfiles.h"
#include "content/scenebuilder.h"
#include "core/horselooks.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "promo/crosspromotiondatabase.h"
#include "scenes/paddock.h"
#include "scenes/townanimations.h"

namespace content {

namespace {

// The clips of content/clips.list, one constant clip a name.
const std::map<std::string, platform::AudioClip, std::less<>>& clips() {
    // Built once, on the first call, and unchanged after, so pointers to its clips stay good until
    // the program ends. A name listed twice keeps its first entry.
    static const auto table = [] {
        std::map<std::string, platform::AudioClip, std::less<>> t;
        for (const std::string& name : ContentFiles::instance().lines("clips.list"))
            t.emplace(name, platform::AudioClip{name});
        return t;
    }();
    return table;
}

const platform::AudioClip* clip(std::string_view name) {
    const auto it = clips().find(name);
    return it == clips().end() ? nullptr : &it->second;
}

const platform::Texture* look(platform::Runtime& rt, std::string_view name) {
    if (name == "chosen-horse") {
        // A saved number outside the shop's range falls to the nearest coat: -1 gives the first,
        // and kShopHorseCount gives the last.
        const int coat = std::clamp(rt.prefs().get_int("horseselected"), 0, kShopHorseCount - 1);
        return &kShopHorseLooks[static_cast<std::size_t>(coat)];
    }
    for (const auto& l : kShopHorseLooks)
        if (l.name == name) return &l;
    return nullptr;
}

const platform::AnimatorGraph* graph(std::string_view name) {
    if (name == "paddockhorse") return &scenes::paddock_horse_graph();
    if (name == "horse") return &scenes::horse_graph();
    if (name == "archer") return &scenes::archer_graph();
    if (name == "enemy") return &scenes::enemy_graph();
    return nullptr;
}

// The whole catalogues a script may be given: the archer entries' coats, the shop's horses.
const std::span<const platform::Material> kArcherCatalogue{kArcherLooks};
const std::span<const platform::Texture> kShopHorseCatalogue{kShopHorseLooks};

}  // namespace

// The caller must cast the result to the type the kind implies, as nothing in the pointer tells.
// "material" gives one Material, but "materials" gives the address of a span over them all, not of
// its first element; "look" and "looks" differ likewise.
const void* find_asset(platform::Runtime& rt, std::string_view kind, std::string_view name) {
    if (kind == "clip") return clip(name);
    if (kind == "look") return look(rt, name);
    if (kind == "material") {
        for (const auto& m : kArcherLooks)
            if (m.name == name) return &m;
        return nullptr;
    }
    if (kind == "graph") return graph(name);
    if (kind == "template") return find_template(name);
    if (kind == "materials" && name == "archer") return &kArcherCatalogue;
    if (kind == "looks" && name == "shop-horses") return &kShopHorseCatalogue;
    if (kind == "crosspromotion" && name == "shipped") return &shipped_cross_promotion();
    return nullptr;
}

}  // namespace content
