#pragma once
// The desktop's command line, hoofshot [options] (app/options.cpp lists them): every option, the
// scenario and the first scene are checked before the saved progress is touched, then the game
// plays in a window, headless or for screenshots. Returns the process exit code.

#include <iosfwd>

#include "app/game.h"

namespace app {

// `town` and `menu` are how the scenes are built: the shipped ones unless a test changes them.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
        const scenes::TownSettings& town = {}, const scenes::MenuSettings& menu = {});

}  // namespace app
