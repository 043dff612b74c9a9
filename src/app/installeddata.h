#pragma once
// Where an installed game finds the files it shipped with. The installed tree may be moved as a
// whole (a prefix copied elsewhere, a package unpacked anywhere), so its data folder is found from
// the running program's own place, never from where it was built. A game run from its build tree
// finds none and plays the content files built into it.

#include <filesystem>
#include <optional>
#include <string>

namespace app {

// <the running program's folder>/<the install's way from its games folder to its data>, such as
// /usr/games/../share/hoofshot; empty when that folder holds no content/.
std::filesystem::path installed_data();

// An installed game plays the content files installed beside it: from now on they are read from
// there. Says what is wrong when one of them is missing or unreadable (a damaged install).
std::optional<std::string> use_installed_content();

}  // namespace app
