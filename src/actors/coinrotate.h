#pragma once
// A coin on the street: spins, and flies to the rider while the magnet runs.

#include "platform/behaviour.h"

class coinrotate : public platform::Behaviour {
public:
    static inline bool magnet = false;  // run-wide: the magnet power-up is running
};
