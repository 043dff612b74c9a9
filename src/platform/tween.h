#pragma once
// The tweener: slides a user-interface element's local X along the ease-in-out-back curve, on
// unscaled time, so a slide runs on while the game is paused. Local X is the element's
// RectTransform position when it has one (it carries the rectangles under it along).

#include <functional>
#include <optional>

#include "platform/scene.h"

namespace platform {

// A user-interface element's local position: its RectTransform's position (in its parent's
// rectangle) when it has one, else the object's local position. z is always 0 for the former.
Vec3 ui_local_position(const SceneObject& element);
void set_ui_local_position(SceneObject& element, Vec3 position);

// The standard ease-in-out-back curve: a small pull back at the start, an overshoot at the end.
// t runs from 0 to 1; so does the result, apart from the pull and the overshoot.
float ease_in_out_back(float t);

class Tweener {
public:
    virtual ~Tweener() = default;
    // After `delay` seconds, moves the object's local X from wherever it is then to `to` in
    // `duration` seconds, then calls on_complete. A slide goes with its object. An object has one
    // slide at a time: a new one replaces the slide still pending or moving, which stops where it
    // is and never completes.
    virtual void move_local_x(SceneObject& object, float to, float duration, float delay = 0,
                              std::function<void()> on_complete = {}) = 0;
    // Drops the object's slide pending or moving, completion and all: the object stays where it is.
    virtual void stop(const SceneObject& object) = 0;
    // Where the object's slide pending or moving takes it (its target local X), if it has one.
    virtual std::optional<float> target_x(const SceneObject& object) const = 0;
};

}  // namespace platform
