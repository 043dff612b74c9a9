#pragma once
// The saved-progress keys. Their spelling is the save format: "heighestscore" and "sheildtime"
// are misspelt on purpose, players' saves use them.

#include <string_view>

namespace keys {

inline constexpr std::string_view totalcoins = "totalcoins";
inline constexpr std::string_view totalgems = "totalgems";
inline constexpr std::string_view heighestscore = "heighestscore";
inline constexpr std::string_view isttime = "isttime";
inline constexpr std::string_view magnetduration = "magnetduration";
inline constexpr std::string_view magnetdurations = "magnetdurations";
inline constexpr std::string_view boosttime = "boosttime";
inline constexpr std::string_view sheildtime = "sheildtime";
inline constexpr std::string_view arrowbought = "arrowbought";
inline constexpr std::string_view bowbought = "bowbought";
inline constexpr std::string_view horsebought = "horsebought";
inline constexpr std::string_view arrowselected = "arrowselected";
inline constexpr std::string_view bowselected = "bowselected";
inline constexpr std::string_view showcap = "showcap";
inline constexpr std::string_view horseselected = "horseselected";
inline constexpr std::string_view ARCHER = "ARCHER";
inline constexpr std::string_view HORSEUNLOCKED = "HORSEUNLOCKED";  // followed by the entry index
inline constexpr std::string_view ARCHERUNLOCK0 = "ARCHERUNLOCK0";
inline constexpr std::string_view FIRSTTIME = "FIRSTTIME";
inline constexpr std::string_view sound = "sound";
inline constexpr std::string_view music = "music";
inline constexpr std::string_view LastRewarded = "LastRewarded";
inline constexpr std::string_view day = "day";
// "off" hides the best run's ghost; on when never set (not a first-run default).
inline constexpr std::string_view ghost = "ghost";

}  // namespace keys
