#pragma once
// The named assets scene files point at: sound clips, animator graphs, templates and looks.
// Clips are names the sound output plays (one constant clip per name, for the life of the
// process); graphs, templates and looks are the game's own tables.

#include <string_view>

namespace platform {
class Runtime;
}

namespace content {

// The asset of `kind` named `name`, or nullptr. Some looks depend on the player's progress
// ("chosen-horse": the coat bought and chosen in the shop), so the running game is asked.
const void* find_asset(platform::Runtime& runtime, std::string_view kind, std::string_view name);

}  // namespace content
