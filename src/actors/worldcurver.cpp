/*
 * Hands the clamped curve strength to the renderer each frame, so a change to the field shows
 * without any further call.
 */
#include "actors/worldcurver.h"

#include <algorithm>

#include "platform/render.h"

void WorldCurver::on_enable() {
    // The view refers to a string literal, so it stays valid for the whole run.
    curve_id_ = "_CurveStrength";
}

void WorldCurver::on_frame() {
    render().set_global_float(curve_id_, std::clamp(curveStrength, 0.0f, kMaxCurve));
}

const platform::Bindings& WorldCurver::bindings() {
    static const platform::Bindings b =
        platform::BindingsOf<WorldCurver>().field("curveStrength", &WorldCurver::curveStrength);
    return b;
}
