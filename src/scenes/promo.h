#pragma once
// Cross-promotion as scene content: the embedded carousel any screen can hold, the full-screen
// card's owner (one per process), and "Promo", a screen holding both.

#include "platform/ui.h"

class ScrolRectSnapLoop;

namespace platform {
class Runtime;
class SceneObject;
}  // namespace platform

namespace scenes {

// The carousel in `at` (canvas units), under `parent`, with its indicators below and its arrows
// beside it (or below, either side of the indicators, where a screen has no room beside).
ScrolRectSnapLoop& add_promo_carousel(platform::Runtime& runtime, platform::SceneObject& parent,
                                      platform::Rect at, bool arrows_below = false);
// The full-screen card's owner: it shows the card 2 s after it is made, once per app start.
void add_cross_promo_card(platform::Runtime& runtime);

void build_promo(platform::Runtime& runtime);

}  // namespace scenes
