#pragma once
// The best run's ghost in the player's run: a translucent horse and rider where the best run's
// rider was at the same moment of its run (its positions, every 0.1 s), and a post where that run
// ended. Only meshes added to the frame's draw list: nothing of the world knows it is there.
// The player turns it off on the SETTINGS panel ("ghost" saved as "off"; on when never set).

#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/prefs.h"
#include "render/drawlist.h"
#include "render/meshlibrary.h"
#include "replay/runwatch.h"

namespace engine {
class World;
}

namespace replay {

class Ghost {
public:
    // `kept`: the folder of the kept replays, best.hsr among them.
    Ghost(const engine::World& world, const RunWatch& watch, const platform::PrefsStore& prefs,
          std::filesystem::path kept);

    void add(render::DrawList& list, const render::MeshLibrary& meshes);

    // The positions of the last run a replay's stream holds.
    static std::vector<platform::Vec3> track_of(std::string_view stream);

private:
    platform::Vec3 along(platform::Vec3 recorded) const;

    const engine::World& world_;
    const RunWatch& watch_;
    const platform::PrefsStore& prefs_;
    std::filesystem::path kept_;
    double loaded_for_ = -1;  // the start of the run the track was read for
    std::vector<platform::Vec3> track_;
    float shift_ = 0;  // along the street, from the best run's start to this run's
};

}  // namespace replay
