#include "replay/ghost.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "core/prefskeys.h"
#include "engine/world.h"
#include "replay/replayfile.h"
#include "replay/verify.h"

namespace replay {

namespace {

constexpr double kStep = 0.1;  // seconds between the recorded positions
const glm::vec4 kGhostTint{0.75f, 0.88f, 1.0f, 1.0f};
const glm::vec4 kMarkTint{1.0f, 0.85f, 0.3f, 1.0f};

void put(render::DrawList& list, const render::MeshLibrary& meshes, std::string_view name, platform::Vec3 at,
         glm::vec4 tint) {
    render::MeshDraw d;
    d.mesh = meshes.find(name, {1, 1, 1});
    d.world = glm::translate(glm::mat4(1), {at.x, at.y, at.z});
    d.color = {tint.r, tint.g, tint.b, meshes.meshes()[static_cast<std::size_t>(d.mesh)].alpha};
    list.meshes.push_back(d);
}

}  // namespace

Ghost::Ghost(const engine::World& world, const RunWatch& watch, const platform::PrefsStore& prefs,
             std::filesystem::path kept)
    : world_(world), watch_(watch), prefs_(prefs), kept_(std::move(kept)) {}

std::vector<platform::Vec3> Ghost::track_of(std::string_view stream) {
    std::vector<platform::Vec3> track;
    StreamReader records(stream);
    Record r;
    while (records.next(r)) {
        if (r.count > 0) continue;
        if (r.tag == record::kRunStarts)
            track.clear();
        else if (r.tag == record::kPosition)
            track.push_back({r.x, r.y, r.z});
    }
    return track;
}

platform::Vec3 Ghost::along(platform::Vec3 recorded) const {
    return {recorded.x, recorded.y, recorded.z + shift_};
}

void Ghost::add(render::DrawList& list, const render::MeshLibrary& meshes) {
    if (!watch_.in_run()) return;
    if (world_.theatre() || prefs_.get_string(keys::ghost, "on") == "off") return;
    // The best run as it stood when this run began: a new best written later races the next run.
    if (loaded_for_ != watch_.started_at()) {
        loaded_for_ = watch_.started_at();
        track_.clear();
        std::string why;
        if (const auto bytes = read_replay_bytes(kept_ / "best.hsr", why))
            if (const auto file = decode(*bytes, why)) track_ = track_of(file->stream);
        // Each run starts where its street's first segment puts it: the ghost rides from this
        // run's start, as far along the street as the best run was at the same moment.
        if (!track_.empty()) shift_ = watch_.start_z() - track_.front().z;
    }
    if (track_.empty()) return;
    put(list, meshes, "ghostmark", along(track_.back()), kMarkTint);
    const double at = watch_.run_time() / kStep;
    const auto i = static_cast<std::size_t>(std::floor(at));
    if (i + 1 >= track_.size()) return;
    const auto f = static_cast<float>(at - std::floor(at));
    const platform::Vec3 a = track_[i], b = track_[i + 1];
    const platform::Vec3 p = along({a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f});
    put(list, meshes, "ghosthorse", p, kGhostTint);
    put(list, meshes, "ghostrider", p, kGhostTint);
}

}  // namespace replay
