#pragma once
// Bends the world: every frame it sets the shaders' global "_CurveStrength" to curveStrength. The
// renderer bends what lies ahead down with the square of its distance, scaled by the value: 0 is
// a flat world, kMaxCurve a street that drops out of sight within a few segments. Values outside
// that range are held to it.

#include <string_view>

#include "platform/behaviour.h"
#include "platform/fields.h"

class WorldCurver : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    static constexpr float kMaxCurve = 0.05f;
    float curveStrength = 0.01f;

private:
    void on_enable() override;
    void on_frame() override;
    std::string_view curve_id_;
};
