#pragma once
// Turns its object's forward axis toward a series of target points: the children of mytargets
// (or of the object tagged "targets"), each until it is gone, then the next. The last target is
// never aimed at; with one target nothing ever turns.

#include <cstdint>
#include <vector>

#include "platform/behaviour.h"

class smootharrow : public platform::Behaviour {
public:
    platform::SceneObject* mytargets = nullptr;  // parent of the target points
    float damping = 6;                           // turning rate factor
    bool smooth = true;                          // false: face the target at once

private:
    void on_first_frame() override;
    void on_after_frame() override;

    std::vector<std::uint32_t> children;     // ids: a target point is gone once it is destroyed
    platform::SceneObject* focus = nullptr;  // this frame's target point
    int targetindex = 0;
};
