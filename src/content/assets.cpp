#include "content/assets.h"

#include <algorithm>
#include <map>
#include <string>

#include "core/horselooks.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "scenes/paddock.h"

namespace content {

namespace {

const platform::AudioClip& clip(std::string_view name) {
    static std::map<std::string, platform::AudioClip, std::less<>> clips;
    auto it = clips.find(name);
    if (it == clips.end())
        it = clips.emplace(std::string(name), platform::AudioClip{std::string(name)}).first;
    return it->second;
}

const platform::Texture* look(platform::Runtime& rt, std::string_view name) {
    if (name == "chosen-horse") {
        const int coat = std::clamp(rt.prefs().get_int("horseselected"), 0, kShopHorseCount - 1);
        return &kShopHorseLooks[static_cast<std::size_t>(coat)];
    }
    for (const auto& l : kShopHorseLooks)
        if (l.name == name) return &l;
    return nullptr;
}

}  // namespace

const void* find_asset(platform::Runtime& rt, std::string_view kind, std::string_view name) {
    if (kind == "clip") return &clip(name);
    if (kind == "look") return look(rt, name);
    if (kind == "graph" && name == "paddockhorse") return &scenes::paddock_horse_graph();
    return nullptr;
}

}  // namespace content
