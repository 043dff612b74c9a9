#pragma once
// Collision layers of "Town", for the code that tells things apart by them (the autopilot); the
// content files give objects the same numbers, and content/town.scene says which of them meet.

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
