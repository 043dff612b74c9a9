#pragma once
// A fresh install's first-run defaults. Both the menu and the run write them on their first
// frame when the marker is missing, so whichever the player reaches first sets up the store, and
// the other then finds the marker and writes nothing: a level bought in the menu before the first
// ride is never reset by it.

namespace platform {
class PrefsStore;
}

// Writes the defaults, marker included, unless the marker ("isttime") is stored already.
void write_first_run_defaults(platform::PrefsStore& prefs);
