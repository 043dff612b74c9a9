/*
 * Shifts each child by one frame's travel and wraps it into a fixed stretch of x, keeping no state
 * beyond the children's own positions.
 */
#include "run/treadmill.h"

#include <cmath>

#include "platform/time.h"
#include "run/horsecontroller2.h"

void treadmill::on_frame() {
    // A zero length would make fmod return NaN and put that into every position.
    if (length <= 0) return;
    const float step = horsecontroller2::platformBackSpeed * unitsPerSpeed * time().delta();
    for (auto* piece : object().children()) {
        // With start 93 and length 12, a piece at 93.5 stepping 1 gives -0.5, then 11.5, and lands
        // at 104.5.
        platform::Vec3 p = piece->position();
        // Wrapped into [start, start + length) whichever way and however far it moved.
        p.x = start + std::fmod(std::fmod(p.x - step - start, length) + length, length);
        piece->set_position(p);
    }
}

const platform::Bindings& treadmill::bindings() {
    static const platform::Bindings b = platform::BindingsOf<treadmill>()
                                            .field("unitsPerSpeed", &treadmill::unitsPerSpeed)
                                            .field("start", &treadmill::start)
                                            .field("length", &treadmill::length);
    return b;
}
