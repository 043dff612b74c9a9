#pragma once
// Our stand-in for the online game-services client: one local player account, the console's
// achievements and leaderboards, and the client's two screens drawn as widgets over the game.
//
// The player's best score per leaderboard and the achievements' progress live in an SQLite file
// of the client's own (beside the saved progress, never inside it), marked with an application id
// of its own. A file that is not such a database (another program's, a link, a FIFO, a folder) is
// left untouched: one error line, and the client keeps its data in memory. A write that fails
// (a full disk, a read-only or damaged file) is answered as a failure and logged.
//
// Requests answer on a later frame: the world calls deliver() once a frame, and the answers
// queued before it run then, in the order they were asked.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gameservices.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "sdk/sharedboard.h"

struct sqlite3;

namespace sdk {

class GameServicesClient final : public platform::GameServices {
public:
    // What the game-services console knows about the game.
    struct AchievementSpec {
        std::string id;
        std::string name;
        int total_steps = 0;  // 0: unlocked by progress; otherwise incremental
    };
    struct LeaderboardSpec {
        std::string id;
        std::string name;
    };
    struct Settings {
        bool signin_succeeds = true;
        std::string player = "You";
        std::vector<LeaderboardSpec> leaderboards;
        std::vector<AchievementSpec> achievements;
    };
    // The console of the shipped game.
    static Settings shipped();

    struct Posted {
        std::string leaderboard;
        std::int64_t score;
        bool accepted;  // signed in, the leaderboard is known and the score was stored
    };
    struct Progress {
        std::string id;
        double percent;
        int steps;
    };
    enum class Screen { None, Leaderboard, Achievements };

    // Screens are built in `scene`. Data stays in memory until open() names a file.
    GameServicesClient(platform::Scene& scene, platform::Log& log, Settings settings = shipped());
    ~GameServicesClient() override;
    GameServicesClient(const GameServicesClient&) = delete;
    GameServicesClient& operator=(const GameServicesClient&) = delete;

    void open(const std::filesystem::path& file);
    // From now on each stored best also goes to `board`, and the leaderboard screen shows its
    // list in place of the stand-in's rivals.
    void share_scores(std::unique_ptr<SharedBoard> board) { shared_ = std::move(board); }
    SharedBoard* shared_board() const { return shared_.get(); }
    // Sign-ins asked from now on succeed or are refused.
    void set_signin_succeeds(bool ok) { settings_.signin_succeeds = ok; }

    // Runs the answers queued before this call.
    void deliver();

    void activate() override { active_ = true; }
    void authenticate(Done done) override;
    bool authenticated() const override { return signed_in_; }
    void report_progress(std::string_view achievement, double percent, Done done) override;
    void increment_achievement(std::string_view achievement, int steps, Done done) override;
    void report_score(std::int64_t score, std::string_view leaderboard, Done done) override;
    void show_leaderboard_ui() override;
    void show_achievements_ui() override;

    // For dumps and tests: every score reported, in order; every achievement with progress;
    // the screen shown now; the stored best of a leaderboard (0 without one).
    const std::vector<Posted>& posted() const { return posted_; }
    std::vector<Progress> achievements() const;
    Screen screen() const;
    std::int64_t best(std::string_view leaderboard) const;

private:
    const AchievementSpec* find_achievement(std::string_view id) const;
    bool knows_leaderboard(std::string_view id) const;
    void answer(Done done, bool ok);
    void use_memory();
    bool stored(bool written, const char* what);
    bool store_progress(const std::string& id, double percent, int steps);
    Progress progress_of(const AchievementSpec& a) const;
    platform::SceneObject& open_screen(Screen which, const char* title);
    void draw_shared_board();

    platform::Scene& scene_;
    platform::Log& log_;
    Settings settings_;
    sqlite3* db_ = nullptr;
    std::filesystem::path file_;  // empty while the data is kept in memory
    bool active_ = false;
    bool signed_in_ = false;
    std::vector<Posted> posted_;
    std::vector<std::function<void()>> pending_;
    Screen screen_ = Screen::None;
    std::uint32_t screen_id_ = 0;
    std::unique_ptr<SharedBoard> shared_;
};

}  // namespace sdk
