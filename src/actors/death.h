#pragma once
// The rider's trigger volume: pickups, power-up timers, the coin meter, the hazard rule, death,
// revive and game over.

#include "platform/behaviour.h"

class death : public platform::Behaviour {
public:
    // Run-wide values.
    static inline death* instance = nullptr;  // the live object, target of the advert reward
    static inline float fillamount = 0;       // coin meter, +0.02 per coin
    static inline bool coinboost = false;     // meter full: the run flow pays it out
    static inline bool boostt = false;        // rider invulnerable
    static inline bool bound = false;         // game over: the rider plays its death sequence
};
