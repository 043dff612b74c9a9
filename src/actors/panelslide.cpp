#include "actors/panelslide.h"

#include <algorithm>

#include "actors/death.h"
#include "platform/time.h"
#include "platform/ui.h"

void panelslide::on_enable() {
    elapsed_ = 0;
    arrived_ = false;
    if (panel) panel->rect.x = ui().screen_width();
}

void panelslide::on_frame() {
    if (arrived_) return;
    // Unscaled: the slide runs whatever the game-time scale is.
    elapsed_ += time().unscaled_delta();
    const float f = std::min(1.0f, elapsed_ / seconds);
    const float ease = 1 - (1 - f) * (1 - f);
    if (panel) panel->rect.x = restx + (ui().screen_width() - restx) * (1 - ease);
    if (f < 1) return;
    arrived_ = true;
    if (target) target->showbanner();
}
