/*
 * Sums up a session from samples: coins are the balance now minus the one at construction, and
 * distance comes from the positions before_frame records. Build it before play changes the
 * balance, and keep calling before_frame while the game runs; line itself records nothing.
 */
#include "app/runsummary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/prefskeys.h"
#include "engine/sqliteprefsstore.h"
#include "engine/world.h"
#include "run/gamemanager.h"

namespace app {

RunSummary::RunSummary(engine::World& world)
    : world_(world), coins_at_start_(world.prefs().get_int(keys::totalcoins)) {}

void RunSummary::before_frame() {
    auto* rider = world_.find_with_tag("Player");
    // Without a rider the last positions stay, so the distance can still be told afterwards.
    if (!rider) return;
    // A restart builds a new rider: the distance is the last run's.
    if (rider->id() != rider_) {
        // The first rider seen also passes through here, as rider_ starts at 0.
        rider_ = rider->id();
        start_z_ = rider->position().z;
    }
    z_ = rider->position().z;
}

std::string RunSummary::line(double seconds, const engine::SqlitePrefsStore& prefs,
                             const std::filesystem::path& prefs_path) const {
    // Spending counts against earning: a balance going from 500 to 420 gives -80.
    const std::int64_t coins = static_cast<std::int64_t>(prefs.get_int(keys::totalcoins)) - coins_at_start_;
    char text[160];
    std::snprintf(text, sizeof text,
                  "hoofshot: %.2f s played: score %d, coins earned %lld, distance %.0f units, best %d; ",
                  seconds, static_cast<int>(gamemanager::score), static_cast<long long>(coins),
                  std::max(0.0, std::round(static_cast<double>(z_ - start_z_))),
                  static_cast<int>(prefs.get_int(keys::heighestscore)));
    std::string out = text;
    // The cause was told once when it arose; this line only says where the progress went.
    using P = engine::SqlitePrefsStore::Persistence;
    // States without a file to name share the memory-only ending after the switch.
    switch (prefs.persistence().state) {
        case P::saving:
            return out + "progress saved in " + prefs_path.string();
        case P::not_saving:
            return out + "progress not saved: the last changes could not be written to " +
                   prefs_path.string();
        case P::memory_only:
        case P::not_a_store:
        case P::in_use:
        case P::not_ours:
            break;
    }
    return out + "progress not saved: it lived in memory only";
}

}  // namespace app
