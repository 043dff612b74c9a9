#pragma once
// The menu scene "Menu": the main menu over the preview horse, the two steps before a run (horse,
// then where to ride), the equipment and upgrade shops, the daily reward, the settings, and the
// buttons to the leaderboard, the maker's other games and a rewarded advert.

#include <string>

#include "scenes/advertising.h"

namespace platform {
class Runtime;
}

namespace scenes {

struct MenuSettings {
    int rewardSecondsToWait = 24 * 60 * 60;  // the daily reward's wait between claims
    std::string moreGamesUrl = "https://play.google.com/store/apps/developer?id=Hoofshot";
    AdSettings ads;
};

void build_menu(platform::Runtime& runtime, const MenuSettings& settings);

}  // namespace scenes
