#pragma once
// A coin on the street: spins 1 degree a frame about its own up axis (a step per frame, not per
// second), and while the magnet runs flies to the rider at 100 units per second once it is
// within 35 units.
//
// A long run leaves thousands of coins behind, so a coin costs nothing while the magnet is off:
// its spin is worked out from the frame count when its rotation is read, and it takes no
// per-frame call until the magnet starts.

#include <cstddef>
#include <vector>

#include "platform/behaviour.h"
#include "platform/fields.h"

class coinrotate : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    // The run-wide magnet flag: reads and writes as a bool. Starting the magnet wakes every coin.
    class Magnet {
    public:
        Magnet& operator=(bool on);
        operator bool() const { return on_; }

    private:
        bool on_ = false;
    };
    static Magnet magnet;  // run-wide: the magnet power-up is running

    // Ends the magnet for every coin; for scene bindings.
    void deactivemagnet();

    // Trades the list of live coins for `other`'s: a world set aside while another one runs in
    // the same process (a replay watched) keeps its coins out of the other's reach.
    static void swap_coins(std::vector<coinrotate*>& other) { coins_.swap(other); }

private:
    void on_first_frame() override;
    void on_enable() override;
    void on_disable() override;
    void on_frame() override;
    void on_destroy() override;

    platform::SceneObject* player = nullptr;  // the rider, tagged "Player"; lives as long as the scene
    bool spinning_ = false;                   // from the first frame on, while enabled
    std::size_t index_ = 0;                   // in coins_

    static inline std::vector<coinrotate*> coins_;  // every coin past its first frame
};
