#pragma once
// Collision layers of "Town", for what its code makes; content/town.scene says which of them meet
// and uses the same numbers.

#include "platform/physics.h"

namespace scenes::layers {

inline constexpr platform::Layer ground = 1;
inline constexpr platform::Layer rider = 2;
inline constexpr platform::Layer hazard = 3;
inline constexpr platform::Layer recycle = 4;
inline constexpr platform::Layer street = 5;  // coins, pickups, obstacles
inline constexpr platform::Layer enemy = 6;
inline constexpr platform::Layer arrow = 7;

}  // namespace scenes::layers
