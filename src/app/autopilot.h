#pragma once
// A simple player for "Town": it steers away from what would kill the rider, jumps what it cannot
// steer round, shoots enemies ahead and revives with gems while it has them. After `hands_off`
// seconds of clock it lets go: it rides straight and gives up at the next crash, so a long run
// ends in the final panel.

#include <cstdint>

namespace engine {
class World;
}

namespace app {

class Autopilot {
public:
    explicit Autopilot(engine::World& world, double hands_off = 1e18)
        : world_(world), hands_off_(hands_off) {}
    // Looks at the street and acts, before the frame at `clock`.
    void before_frame(double clock);

private:
    void steer(double clock);
    void answer_death_panel(double clock);

    engine::World& world_;
    double hands_off_;
    double next_move_ = 0;    // clock of the next steering decision
    double panel_seen_ = -1;  // clock at which the death panel was first seen, -1 when hidden
    double next_shot_ = 0;
};

}  // namespace app
