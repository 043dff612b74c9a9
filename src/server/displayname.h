#pragma once
// What a display name may be: 1 to 20 characters of valid UTF-8, no control, format or
// direction-changing characters (nothing that hides or reorders what the next player reads),
// and no space at either end.

#include <optional>
#include <string>
#include <string_view>

namespace server {

inline constexpr int kNameMaxCharacters = 20;

// What is wrong with `name`, or nothing when it may be shown.
std::optional<std::string> name_problem(std::string_view name);

}  // namespace server
