#pragma once
// The paddock horse: a self-contained controller that holds its object at x 99, height 15.85,
// slides it between three unequally spaced lanes along z, reads raw touches as swipes of its own
// (in raw pixels), drives the horse's running, jump, duck and turn flags, lets a camera anchor
// follow, and keeps the run-wide platformBackSpeed that keys and two buttons raise and lower.
// It never moves forward.

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

class horsecontroller2 : public platform::Behaviour {
public:
    // What a scene file may set and call.
    static const platform::Bindings& bindings();
    float smoothTime = 2;  // s
    platform::SceneObject* cameracube = nullptr;
    const platform::AudioClip* turn = nullptr;
    const platform::AudioClip* jump = nullptr;
    const platform::AudioClip* down = nullptr;

    // Run-wide: 2.5 at every start-up, never saved, no bounds.
    static inline float platformBackSpeed = 2.5f;

    void clickonaccelerate();
    void clickonbrake();
    void reverseposition();
    void turnlfalse();
    void turnrfalse();
    void run();
    void fall();
    void downfalse();
    void turnf();

    // The lane being ridden or moved to: -1 left, 0 middle, +1 right.
    int lane() const { return playerPosInt; }

private:
    void on_first_frame() override;
    void on_frame() override;
    void on_collision_enter(platform::SceneObject& other) override;

    // Each returns false when it ends the frame: the rest of the frame's work is skipped.
    bool read_touches();
    bool swipe(float dx, float dy);
    bool read_keys();
    bool left_step();
    bool right_step();
    void turn_animation(const char* flag);
    void go_to_lane(int lane);
    bool in_state(const char* name) const;

    platform::Animator* anim = nullptr;
    platform::Vec3 targetPosition{};
    platform::Vec3 velocity{};
    int playerPosInt = 0;
    int previousplayerpos = 0;
    platform::Vec2 fp{};
    platform::Vec2 lp{};
    platform::AudioSource* audiocomponent = nullptr;
};
