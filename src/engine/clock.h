#pragma once
// The engine's clock and random numbers behind platform::Time. Game time is kept in double
// precision; a wait is due once game time has reached its end within kTimeEpsilon, so a 0.1 s
// wait at 60 frames per second takes exactly 6 frames.
// Beside the world's own clock runs the launch clock, the platform's: it counts every frame since
// launch, also those the app spends suspended behind a full-screen advert, when the world's clock
// stands still. Scenario times, dumps and the wall clock go by it.

#include <cstdint>

#include "platform/time.h"

namespace engine {

inline constexpr double kTimeEpsilon = 1e-6;

class Clock final : public platform::Time {
public:
    explicit Clock(std::uint64_t seed);

    // Starts frame n: advances game time by dt times the scale (frame 0 stays at 0).
    void begin_frame(double unscaled_dt);
    // A frame of the launch clock alone: the app is suspended, the world's clock stands still.
    void begin_suspended_frame(double unscaled_dt) { advance_launch(unscaled_dt); }

    float delta() const override { return delta_; }
    float unscaled_delta() const override { return unscaled_delta_; }
    double time() const override { return time_; }
    double unscaled_time() const { return unscaled_time_; }
    // Seconds and frames since launch (the first frame is frame 0, at 0 s).
    double launch_time() const { return launch_time_; }
    std::int64_t launch_frame() const { return launch_frame_; }
    float scale() const override { return scale_; }
    void set_scale(float scale) override { scale_ = scale < 0 ? 0 : scale; }
    std::int64_t frame_count() const override { return frame_; }
    int target_frame_rate() const override { return target_fps_; }
    void set_target_frame_rate(int fps) override { target_fps_ = fps; }
    void set_keep_awake(bool keep) override { keep_awake_ = keep; }
    bool keep_awake() const override { return keep_awake_; }

    int random_int(int min, int max_exclusive) override;
    float random01() override;
    platform::Vec3 random_in_unit_sphere() override;
    // The random generator's state, folded into one number: a replay's proof compares it.
    std::uint64_t random_state() const { return state_[0] ^ state_[1] * 3 ^ state_[2] * 5 ^ state_[3] * 7; }

private:
    std::uint64_t next();
    void advance_launch(double unscaled_dt);

    std::uint64_t state_[4];
    double time_ = 0, unscaled_time_ = 0;
    float delta_ = 0, unscaled_delta_ = 0, scale_ = 1;
    std::int64_t frame_ = -1;
    double launch_time_ = 0;
    std::int64_t launch_frame_ = -1;
    int target_fps_ = -1;
    bool keep_awake_ = false;
};

}  // namespace engine
