/*
 * Scales a random point of the unit sphere by power and adds it to cam's current position, so
 * successive offsets accumulate.
 */
#include "actors/camerashake.h"

#include "platform/time.h"

void camerashake::on_frame() {
    if (cam) cam->set_position(cam->position() + time().random_in_unit_sphere() * power);
}

const platform::Bindings& camerashake::bindings() {
    static const platform::Bindings b = platform::BindingsOf<camerashake>()
                                            .field("cam", &camerashake::cam)
                                            .field("power", &camerashake::power);
    return b;
}
