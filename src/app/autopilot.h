#pragma once
// A simple player for "Town": it steers away from what would kill the rider, jumps what it cannot
// steer round, shoots enemies ahead and revives with gems while it has them. After `hands_off`
// seconds of clock it lets go: it rides straight and gives up at the next crash, so a long run
// ends in the final panel.

#include <array>
#include <cstdint>
#include <vector>

class horsecontroller;

namespace engine {
class World;
}

namespace platform {
class Collider;
class SceneObject;
struct Template;
}  // namespace platform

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
    // What could stop the rider on each segment, worked out once per segment, and the enemies
    // cloned since the last look: a long run's thousands of objects are not walked every frame.
    void refresh_watch(const std::array<platform::SceneObject*, 4>& segments,
                       const platform::Template* enemy);

    struct Watched {
        std::uint32_t segment = 0;  // id of the segment the list belongs to
        std::size_t children = 0;   // its child count then
        std::vector<std::pair<platform::SceneObject*, platform::Collider*>> hazards;
    };
    std::array<Watched, 4> segments_;
    struct Enemy {
        std::uint32_t id;
        platform::Collider* collider;  // its first collider, once it has one
    };
    std::vector<Enemy> enemies_;     // enemy clones, dropped once they are gone
    std::uint32_t newest_seen_ = 0;  // the highest object id looked at for enemies

    // The rider's controller, looked up again only when the rider is another object.
    std::uint32_t rider_id_ = 0;
    horsecontroller* rider_ = nullptr;

    engine::World& world_;
    double hands_off_;
    double next_move_ = 0;    // clock of the next steering decision
    double panel_seen_ = -1;  // clock at which the death panel was first seen, -1 when hidden
    double next_shot_ = 0;
};

}  // namespace app
