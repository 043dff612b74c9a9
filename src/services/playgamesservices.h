#pragma once
// The game-services facade, one per process: signs the player in on its first frame and lets the
// game post the best distance and open the client's screens. Every answer of the client is
// ignored: a refused sign-in, a lost network or an unknown identifier changes nothing here.

#include <string>

#include "platform/behaviour.h"
#include "platform/fields.h"

class PlayGamesServices : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    // The live facade; callers test it before calling.
    static inline PlayGamesServices* instance = nullptr;

    void SignIn();
    void UnlockAchievement(const std::string& id);
    void UnlockIncrementalAchievement(const std::string& id, int steps);
    void PostScoreToLB(int score, const std::string& id);
    void ShowLeaderBoardUI();
    void ShowAchievementUI();

private:
    void on_create() override;
    void on_first_frame() override;
    void on_destroy() override;
};
