#pragma once
// What every way of running the game shares, the desktop's command line and the browser's page
// alike: the scenes it can load and the game's own sections of a dump.

#include <array>
#include <string_view>
#include <vector>

#include "engine/json.h"
#include "engine/sqliteprefsstore.h"
#include "scenes/menu.h"
#include "scenes/town.h"

namespace engine {
class World;
}

namespace app {

// The scenes register_scenes makes, so a name can be checked before there is a world.
inline constexpr std::array<std::string_view, 4> kSceneNames = {"Town", "Paddock", "Promo", "Menu"};

// "Town" built from `town`, "Paddock", "Promo", and "Menu" from `menu`.
void register_scenes(engine::World& world, const scenes::TownSettings& town,
                     const scenes::MenuSettings& menu = {});

// The saved progress, the run-wide values, the rider, the services, the paddock, the horses'
// looks and the promotions, as the dumps show them, and every active, interactable button's
// rectangle as drawn on the world's screen, origin top-left; what lies ahead on the street and
// every shown widget too when asked.
struct DumpSections {
    float pixels_per_unit = 1;  // the rectangles' unit in screen pixels: a page's CSS pixel, else 1
    bool ahead = false;         // --dump-ahead
    bool widgets = false;       // --dump-widgets
};
void write_game_sections(engine::JsonWriter& j, engine::World& world,
                         const std::vector<engine::SqlitePrefsStore::Entry>& prefs,
                         DumpSections sections = {});

}  // namespace app
