#pragma once
// The game-services facade, one per process. Until sign-in is built there is none in any scene,
// so instance stays empty and the leaderboard calls are skipped.

#include <string>

#include "platform/behaviour.h"

class PlayGamesServices : public platform::Behaviour {
public:
    static inline PlayGamesServices* instance = nullptr;

    void ShowLeaderBoardUI();
    void PostScoreToLB(int score, const std::string& leaderboard);

private:
    void on_create() override;
    void on_destroy() override;
};
