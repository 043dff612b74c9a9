#pragma once
// Collision layers of "Town" and which of them meet. The rider's mover meets the ground and the
// recycle triggers only; its hazard volume meets what stands on the street and the enemies;
// arrows meet enemies.

#include "platform/physics.h"

namespace scenes::layers {

inline constexpr platform::Layer ground = 1;
inline constexpr platform::Layer rider = 2;
inline constexpr platform::Layer hazard = 3;
inline constexpr platform::Layer recycle = 4;
inline constexpr platform::Layer street = 5;  // coins, pickups, obstacles
inline constexpr platform::Layer enemy = 6;
inline constexpr platform::Layer arrow = 7;

inline void configure(platform::Physics& physics) {
    for (platform::Layer a = 0; a < 32; ++a)
        for (platform::Layer b = a; b < 32; ++b) physics.set_layers_meet(a, b, false);
    physics.set_layers_meet(rider, ground, true);
    physics.set_layers_meet(rider, recycle, true);
    physics.set_layers_meet(hazard, street, true);
    physics.set_layers_meet(hazard, enemy, true);
    physics.set_layers_meet(arrow, enemy, true);
}

}  // namespace scenes::layers
