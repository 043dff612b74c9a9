#pragma once
// The engine's tweener behind platform::Tweener: the slides in flight, stepped once a frame on
// unscaled time (docs/frame.md).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/tween.h"

namespace engine {

class TweenRunner final : public platform::Tweener {
public:
    // What a dump shows of a slide in flight.
    struct Running {
        std::string object;
        float from, to, duration, delay;
        float elapsed;  // seconds since the slide was asked for, the delay included
        bool started;   // the delay is over and `from` is read
    };

    explicit TweenRunner(const platform::Scene& scene) : scene_(scene) {}

    void move_local_x(platform::SceneObject& object, float to, float duration, float delay,
                      std::function<void()> on_complete) override;
    void stop(const platform::SceneObject& object) override;
    std::optional<float> target_x(const platform::SceneObject& object) const override;

    // Advances every slide asked for before this call by dt unscaled seconds; finished slides
    // land on their target and call their completions, in the order they were asked for.
    void step(float dt);
    std::vector<Running> running() const;

private:
    // A slide done with (finished, dropped, or gone with its object) has a duration below 0 until
    // the next step clears it away.
    struct Slide {
        std::uint32_t object_id;
        float from = 0, to, duration, delay;
        float elapsed = 0;
        bool started = false;
        std::function<void()> on_complete;
    };
    const platform::Scene& scene_;
    std::vector<Slide> slides_;
};

}  // namespace engine
