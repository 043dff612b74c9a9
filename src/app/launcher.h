#pragma once
// The command line: hoofshot [--headless] [--scene NAME] [--seed N] [--fps N] [--seconds S]
// [--prefs PATH] [--input FILE] [--dump-at T]... [--narrate]. Returns the process exit code.

#include <iosfwd>

#include "app/game.h"

namespace app {

// `town` and `menu` are how the scenes are built: the shipped ones unless a test changes them.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
        const scenes::TownSettings& town = {}, const scenes::MenuSettings& menu = {});

}  // namespace app
