#pragma once
// The command line: hoofshot [--headless] [--scene NAME] [--seed N] [--fps N] [--seconds S]
// [--prefs PATH] [--input FILE] [--dump-at T]... [--narrate]. Returns the process exit code.

#include <iosfwd>

#include "scenes/town.h"

namespace engine {
class World;
}

namespace app {

// "Town" built from `town`, "Paddock" and "Menu".
void register_scenes(engine::World& world, const scenes::TownSettings& town);

// `town` is how "Town" is built: the shipped street unless a test lays another.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
        const scenes::TownSettings& town = {});

}  // namespace app
