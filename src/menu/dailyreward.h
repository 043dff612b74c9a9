#pragma once
// The daily reward: a random 200 to 1000 coins once secondsToWait have passed since the last
// claim. Moments are local wall-clock ticks (100 ns since 0001-01-01); every frame the label
// shows "CLAIM REWARD" or the countdown to the next claim.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/ui.h"

class DailyReward : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    // Set with the scene.
    std::int32_t secondsToWait = 10;
    platform::Text* displayText = nullptr;
    platform::AudioSource* coins = nullptr;
    const platform::AudioClip* coindrop = nullptr;
    std::vector<platform::Image*> DayButton;

    bool canGetReward = true;
    std::int32_t a = 0;
    std::uint64_t lastRewarded = 0;
    std::uint64_t difference = 0;
    std::uint64_t milisec = 0;
    float milisecToWait = 0;
    float secondsLeft = 0;

    static constexpr std::int32_t kRewards[5] = {200, 400, 600, 800, 1000};

    void GetReward();
    bool CanGetReward();
    void UpdateDay();
    void Reward(int day);

    // The countdown text for a wait of `seconds`: hours and minutes truncated, seconds rounded
    // half away from zero, so 59.5 s or more left in the minute reads 60.
    static std::string countdown(float seconds);

private:
    void on_first_frame() override;
    void on_frame() override;
};
