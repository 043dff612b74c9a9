#include "services/playgamesservices.h"

#include <cstdint>

#include "platform/gameservices.h"

void PlayGamesServices::on_create() {
    // A later load of a scene that carries the facade makes a duplicate: it goes at once.
    if (instance) {
        scene().destroy(object());
        return;
    }
    instance = this;
    scene().keep_across_loads(object());
}

void PlayGamesServices::on_first_frame() {
    game_services().activate();
    SignIn();
}

void PlayGamesServices::on_destroy() {
    // Only the world's end takes the live facade; a duplicate leaves the reference alone.
    if (instance == this) instance = nullptr;
}

void PlayGamesServices::SignIn() {
    game_services().authenticate([](bool) {});
}

void PlayGamesServices::UnlockAchievement(const std::string& id) {
    game_services().report_progress(id, 100.0, [](bool) {});
}

void PlayGamesServices::UnlockIncrementalAchievement(const std::string& id, int steps) {
    game_services().increment_achievement(id, steps, [](bool) {});
}

void PlayGamesServices::PostScoreToLB(int score, const std::string& id) {
    game_services().report_score(static_cast<std::int64_t>(score), id, [](bool) {});
}

void PlayGamesServices::ShowLeaderBoardUI() {
    game_services().show_leaderboard_ui();
}

void PlayGamesServices::ShowAchievementUI() {
    game_services().show_achievements_ui();
}

const platform::Bindings& PlayGamesServices::bindings() {
    static const platform::Bindings b = platform::BindingsOf<PlayGamesServices>();
    return b;
}
