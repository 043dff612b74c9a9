#include "replay/runwatch.h"

#include <algorithm>
#include <cmath>

#include "core/prefskeys.h"
#include "engine/world.h"
#include "platform/prefs.h"
#include "replay/samebits.h"
#include "run/gamemanager.h"
#include "run/horsecontroller.h"

namespace replay {

namespace {

constexpr double kPositionStep = 0.1;
constexpr double kHashStep = 1.0;
constexpr double kEarly = 1e-6;  // a step's moment reached within the clock's rounding

void mix(std::uint64_t& h, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 0x100000001b3ULL;
    }
}

std::uint64_t bits(float f) {
    return same_bits<std::uint32_t>(f);
}

}  // namespace

double RunWatch::run_time() const {
    return world_.clock().launch_time() - started_at_;
}

const RunWatch::Seen& RunWatch::after_frame() {
    seen_ = Seen{};
    const bool in_town = world_.active_name() == "Town";
    if (in_run_ && !done_ && (!in_town || world_.scene_loads() != scene_)) end_run();
    if (in_town && world_.scene_loads() != scene_) begin_run();
    if (in_run_ && !done_) follow();
    return seen_;
}

void RunWatch::finish() {
    if (in_run_ && !done_) end_run();
}

void RunWatch::begin_run() {
    in_run_ = true;
    over_ = done_ = false;
    scene_ = world_.scene_loads();
    // The scene was built at the start of this frame's clock step or before the first frame.
    started_at_ = world_.clock().launch_time();
    positions_ = hashes_ = 0;
    coins_at_start_ = world_.prefs().get_int(keys::totalcoins);
    best_at_start_ = world_.prefs().get_int(keys::heighestscore);
    rider_ = 0;
    start_z_ = z_ = 0;
    claims_ = Claims{};
    seen_.started = true;
}

void RunWatch::follow() {
    platform::SceneObject* rider = world_.find_with_tag("Player");
    if (rider) {
        if (rider->id() != rider_) {
            rider_ = rider->id();
            start_z_ = rider->position().z;
        }
        z_ = rider->position().z;
    }
    const double t = run_time();
    if (t + kEarly >= static_cast<double>(positions_) * kPositionStep) {
        ++positions_;
        seen_.position = rider ? rider->position() : platform::Vec3{};
    }
    if (t + kEarly >= static_cast<double>(hashes_ + 1) * kHashStep) {
        ++hashes_;
        seen_.hash = world_hash();
    }
    // The final panel comes a few seconds after game over, which wrote the best distance when
    // the run's score reached the one saved at the start; the score stands still since.
    if (!rider) return;
    if (auto* horse = rider->get<horsecontroller>();
        horse && horse->finaldeath && horse->finaldeath->active_in_hierarchy()) {
        over_ = true;
        claims_.score = gamemanager::score;
        claims_.best = gamemanager::score >= best_at_start_;
        end_run();
    }
}

void RunWatch::end_run() {
    done_ = true;
    if (!over_) claims_.score = gamemanager::score;
    claims_.units = static_cast<std::int64_t>(std::max(0.0, std::round(static_cast<double>(z_ - start_z_))));
    claims_.coins = static_cast<std::int64_t>(world_.prefs().get_int(keys::totalcoins)) - coins_at_start_;
    seen_.ended = true;
}

std::uint64_t RunWatch::world_hash() const {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    mix(h, same_bits<std::uint64_t>(world_.clock().time()));
    mix(h, static_cast<std::uint64_t>(gamemanager::score));
    mix(h, bits(horsecontroller::speed));
    mix(h, static_cast<std::uint64_t>(world_.prefs().get_int(keys::totalcoins)));
    mix(h, static_cast<std::uint64_t>(world_.prefs().get_int(keys::totalgems)));
    for (const platform::SceneObject* o : world_.objects()) {
        const platform::Vec3 p = o->local_position();
        mix(h, o->id() | static_cast<std::uint64_t>(o->active_in_hierarchy()) << 32);
        mix(h, bits(p.x) | bits(p.y) << 32);
        mix(h, bits(p.z));
    }
    return h;
}

}  // namespace replay
