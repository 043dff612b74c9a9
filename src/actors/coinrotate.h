#pragma once
// A coin on the street: spins 1 degree a frame about its own up axis (a step per frame, not per
// second), and while the magnet runs flies to the rider at 100 units per second once it is
// within 35 units.

#include "platform/behaviour.h"

class coinrotate : public platform::Behaviour {
public:
    static inline bool magnet = false;  // run-wide: the magnet power-up is running

    // Ends the magnet for every coin; for scene bindings.
    void deactivemagnet();

private:
    void on_first_frame() override;
    void on_frame() override;

    platform::SceneObject* player = nullptr;  // the rider, tagged "Player"; lives as long as the scene
};
