#pragma once
// A kept run watched in the game: the replay's session built again in a world of its own, ridden
// without a picture up to the run's start (the last run the file holds: the one it was kept for),
// then a displayed frame at a time at x1, x2 or x4, or paused. Once the file runs out the last
// picture stays until the player goes back. The player's world gets its run-wide values back when
// the watch is over.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/theatre.h"
#include "replay/replayfile.h"
#include "replay/session.h"

namespace replay {

class Watch final : public engine::Theatre {
public:
    explicit Watch(const ReplayFile& file);

    bool frame() override;
    engine::World& stage() override { return session_->world(); }
    void press(std::string_view control) override;
    bool paused() const override { return paused_; }
    int speed() const override { return speed_; }

private:
    std::string stream_;  // the ride reads it in place
    std::unique_ptr<Session> session_;
    std::optional<Ride> ride_;
    bool paused_ = false, ended_ = false, leaving_ = false;
    int speed_ = 1;
};

// The kept run `which`: "last", the recorder's run that ended last; "best", the best run's file
// in `folder`, when it reads whole and was made by this build.
std::optional<ReplayFile> kept_replay(const std::optional<ReplayFile>& last,
                                      const std::filesystem::path& folder, std::string_view which);

}  // namespace replay
