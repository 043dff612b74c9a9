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

// One word into the hash: a multiply and a shift, the same on every build.
void mix(std::uint64_t& h, std::uint64_t v) {
    h = (h ^ v) * 0x9e3779b97f4a7c15ULL;
    h ^= h >> 29;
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
    // A scene built ends the run and may begin the next; a name is compared only then.
    if (world_.scene_loads() != scene_) {
        scene_ = world_.scene_loads();
        if (in_run_ && !done_) end_run();
        if (world_.active_name() == "Town") begin_run();
    }
    if (in_run_ && !done_) follow();
    return seen_;
}

void RunWatch::finish() {
    if (in_run_ && !done_) end_run();
}

void RunWatch::begin_run() {
    in_run_ = true;
    over_ = done_ = false;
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
    const double t = run_time();
    if (t + kEarly >= static_cast<double>(hashes_ + 1) * kHashStep) {
        ++hashes_;
        seen_.hash = world_hash();
    }
    // The rest is looked at every 0.1 s only: a frame between costs a clock reading.
    if (t + kEarly < static_cast<double>(positions_) * kPositionStep) return;
    ++positions_;
    platform::SceneObject* rider = world_.find_with_tag("Player");
    seen_.position = rider ? rider->position() : platform::Vec3{};
    if (!rider) return;
    // A restart builds a new rider: the distance is the new one's.
    if (rider->id() != rider_) {
        rider_ = rider->id();
        start_z_ = seen_.position->z;
    }
    z_ = seen_.position->z;
    // The final panel comes a few seconds after game over, which wrote the best distance when
    // the run's score reached the one saved at the start; the score stands still since.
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
    // What a run's rules decide, cheap to read once a second: the clocks, the random stream (every
    // segment, coin and enemy placed draws from it), the run-wide values, the balances, how many
    // objects there are, and the rider.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    const engine::Clock& clock = world_.clock();
    mix(h, same_bits<std::uint64_t>(clock.time()));
    mix(h, static_cast<std::uint64_t>(clock.frame_count()));
    mix(h, clock.random_state());
    mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(gamemanager::score)) |
               bits(horsecontroller::speed) << 32);
    mix(h, static_cast<std::uint64_t>(horsecontroller::scorepause));
    const platform::PrefsStore& prefs = world_.prefs();
    mix(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(prefs.get_int(keys::totalcoins))) |
               static_cast<std::uint64_t>(static_cast<std::uint32_t>(prefs.get_int(keys::totalgems))) << 32);
    mix(h, world_.objects().size());
    if (const platform::SceneObject* rider = world_.find_with_tag("Player")) {
        const platform::Vec3 p = rider->position();
        mix(h, bits(p.x) | bits(p.y) << 32);
        mix(h, bits(p.z) | static_cast<std::uint64_t>(rider->id()) << 32);
    }
    return h;
}

}  // namespace replay
