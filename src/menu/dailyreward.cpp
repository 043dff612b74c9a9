/*
 * Recomputes the remaining wait every frame from the local clock and the stored moment of the last
 * claim, and pays out when the button calls GetReward. canGetReward links the two: the frame
 * update sets it, GetReward requires it and clears it. The day index in the prefs runs from 0 to 6
 * and decides only which image is tinted, not the amount paid.
 */
#include "menu/dailyreward.h"

#include <cmath>

#include "core/counters.h"
#include "core/prefskeys.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/prefs.h"
#include "platform/time.h"

namespace {

// The "00" pattern: at least two digits, zero-padded.
std::string two_digits(long long n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

// Tints the day images: the one for the next claim stands out.
constexpr platform::Vec3 kToday{1.0f, 0.85f, 0.3f};
constexpr platform::Vec3 kOtherDay{0.55f, 0.45f, 0.35f};

}  // namespace

// lastRewarded must be loaded before CanGetReward uses it. With nothing stored it stays 0, so the
// elapsed time is the whole clock value and the reward is claimable.
void DailyReward::on_first_frame() {
    const std::string stored = prefs().get_string(keys::LastRewarded);
    if (!stored.empty()) {
        // Digits only, as the reward writes it; anything else counts as never claimed.
        platform::parse_number(stored, lastRewarded);
    }
    canGetReward = CanGetReward();
    UpdateDay();
}

// Leaves its result in secondsLeft as well, which on_frame turns into the label. With a wait of 10
// and 4 s elapsed, difference is 40,000,000 ticks, milisec 4000 and secondsLeft 6. Exactly 0 left
// is not yet claimable.
bool DailyReward::CanGetReward() {
    const std::uint64_t now = app().local_ticks();
    difference = now - lastRewarded;  // a clock set back wraps to a huge wait: claimable at once
    milisec = difference / 10000;
    // 32-bit multiplication as the setting is stored, wrapping rather than overflowing.
    const auto wait_ms = static_cast<std::int32_t>(static_cast<std::uint32_t>(secondsToWait) * 1000u);
    // The longest wait that fits is 2,147,483 s; one second more wraps to a negative wait, which
    // is claimable at once.
    milisecToWait = static_cast<float>(wait_ms);
    secondsLeft = (milisecToWait - static_cast<float>(milisec)) / 1000.0f;
    return secondsLeft < 0;
}

// 3725.4 s gives 1 hour, leaving 125.4, then 2 minutes and a remainder of 5.4: "01h : 02m : 05s".
// Hours are not split into days, so 100 hours reads "100h".
std::string DailyReward::countdown(float left) {
    const int hours = static_cast<int>(left) / 3600;
    std::string text = two_digits(hours) + "h : ";
    left = left - static_cast<float>(hours * 3600);
    const int minutes = static_cast<int>(left) / 60;
    text += two_digits(minutes) + "m : ";
    text += two_digits(std::llround(std::fmod(left, 60.0f))) + "s";
    return text;
}

void DailyReward::on_frame() {
    canGetReward = CanGetReward();
    if (!displayText) return;
    if (canGetReward) {
        displayText->set_text("CLAIM REWARD");
        return;
    }
    displayText->set_text(countdown(secondsLeft));
    // Keeps only the part below an hour, 7300 becoming 100; the next CanGetReward overwrites it.
    secondsLeft -= static_cast<float>(static_cast<int>(secondsLeft) / 3600 * 3600);
}

void DailyReward::GetReward() {
    if (!canGetReward) return;
    // a indexes kRewards, so it has to stay within 0 to 4.
    a = time().random_int(0, 5);
    add_to_key(prefs(), keys::totalcoins, kRewards[a]);
    if (coins) coins->play_one_shot(coindrop, 1);
    lastRewarded = app().local_ticks();
    // Kept as decimal text because a present-day tick count is far too large for a 32-bit integer.
    prefs().set_string(keys::LastRewarded, std::to_string(lastRewarded));
    add_to_key(prefs(), keys::day, 1);
    // Wraps after the increment: a claim on day 6 makes 7, which becomes 0.
    if (prefs().get_int(keys::day) > 6) prefs().set_int(keys::day, 0);
    Reward(prefs().get_int(keys::day));
    // Cleared here so that a second press before the next frame pays nothing.
    canGetReward = false;
    UpdateDay();
    log().info("We got our 'Daily' Reward!");
}

// Pays nothing itself: GetReward has already added the coins and passes the day after the advance.
void DailyReward::Reward(int day) {
    log().info("given rewarded :" + std::to_string(day));
    UpdateDay();
}

void DailyReward::UpdateDay() {
    const int day = prefs().get_int(keys::day);
    for (std::size_t i = 0; i < DayButton.size(); ++i)
        if (DayButton[i]) DayButton[i]->color = static_cast<int>(i) == day ? kToday : kOtherDay;
}

const platform::Bindings& DailyReward::bindings() {
    static const platform::Bindings b = platform::BindingsOf<DailyReward>()
                                            .field("secondsToWait", &DailyReward::secondsToWait)
                                            .field("displayText", &DailyReward::displayText)
                                            .field("coins", &DailyReward::coins)
                                            .field("coindrop", &DailyReward::coindrop)
                                            .field("DayButton", &DailyReward::DayButton)
                                            .operation<&DailyReward::GetReward>();
    return b;
}
