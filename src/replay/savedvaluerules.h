#pragma once
// What the saved progress may hold, key by key: a replay that starts from a value the game could
// never have saved (a sixth upgrade level, a negative balance) is refused, not ridden.

#include <optional>
#include <string>
#include <vector>

#include "replay/replayfile.h"

namespace replay {

// The first saved value out of what its key allows, as "key=K value=V"; nothing when all are fine.
std::optional<std::string> saved_value_refusal(const std::vector<SavedValue>& saved);

}  // namespace replay
