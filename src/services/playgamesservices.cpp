#include "services/playgamesservices.h"

#include "platform/log.h"

void PlayGamesServices::on_create() {
    if (instance) {
        scene().destroy(object());
        return;
    }
    instance = this;
    scene().keep_across_loads(object());
}

void PlayGamesServices::on_destroy() {
    if (instance == this) instance = nullptr;
}

void PlayGamesServices::ShowLeaderBoardUI() {
    log().info("leaderboard: not signed in");
}

void PlayGamesServices::PostScoreToLB(int score, const std::string& leaderboard) {
    log().info("leaderboard: not signed in, score " + std::to_string(score) + " for " + leaderboard +
               " not posted");
}
