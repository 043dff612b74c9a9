#pragma once
// The menu scene "Menu": the main menu over the preview horse, the two steps before a run (horse,
// then where to ride), the equipment and upgrade shops, the daily reward, the settings, and the
// buttons to the leaderboard, the maker's other games and a rewarded advert.

#include <string>

#include "content/scenebuilder.h"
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

// What content/menu.scene names but does not hold: the launch's choices, and the shop's goods and
// the coats as their catalogues have them ($horse0.name, $bow3.swatch, $coat12.swatch).
content::RunSettings menu_values(const MenuSettings& settings);

void build_menu(platform::Runtime& runtime, const MenuSettings& settings);

}  // namespace scenes
