#pragma once
// Game time, frame time and the seeded random numbers a run depends on.

#include <cstdint>

#include "platform/math.h"

namespace platform {

class Time {
public:
    virtual ~Time() = default;
    // Seconds of this frame, times the game-time scale.
    virtual float delta() const = 0;
    virtual float unscaled_delta() const = 0;
    // Seconds of game time since launch; stands still while the scale is 0.
    virtual double time() const = 0;
    virtual float scale() const = 0;
    virtual void set_scale(float scale) = 0;
    // Frames rendered since launch (0 on the first frame).
    virtual std::int64_t frame_count() const = 0;
    virtual int target_frame_rate() const = 0;
    virtual void set_target_frame_rate(int fps) = 0;
    virtual void set_keep_awake(bool keep) = 0;
    virtual bool keep_awake() const = 0;

    // Uniform integer in [min, max_exclusive); min when the range is empty.
    virtual int random_int(int min, int max_exclusive) = 0;
    // Uniform float in [0, 1).
    virtual float random01() = 0;
    // Uniform point inside the unit sphere.
    virtual Vec3 random_in_unit_sphere() = 0;
};

}  // namespace platform
