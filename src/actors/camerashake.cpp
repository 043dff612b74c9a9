#include "actors/camerashake.h"

#include "platform/time.h"

void camerashake::on_frame() {
    if (cam) cam->set_position(cam->position() + time().random_in_unit_sphere() * power);
}
