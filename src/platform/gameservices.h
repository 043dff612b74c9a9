#pragma once
// The online game-services client: the player's account, achievements and leaderboards, and
// the client's own leaderboard and achievements screens. Every request answers through its
// callback on a later frame, as a network client would; a callback may be empty.

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

class GameServices {
public:
    using Done = std::function<void(bool success)>;
    virtual ~GameServices() = default;

    // Makes this client the platform's social provider: requests before it are refused.
    virtual void activate() = 0;
    virtual void authenticate(Done done) = 0;
    virtual bool authenticated() const = 0;

    // Progress in percent (100 unlocks).
    virtual void report_progress(std::string_view achievement, double percent, Done done) = 0;
    virtual void increment_achievement(std::string_view achievement, int steps, Done done) = 0;
    virtual void report_score(std::int64_t score, std::string_view leaderboard, Done done) = 0;

    // The client's screens, drawn over the game until the player closes them.
    virtual void show_leaderboard_ui() = 0;
    virtual void show_achievements_ui() = 0;
};

}  // namespace platform
