#pragma once
// The state machines of the horse, the archer and the enemies.

#include "platform/animation.h"

namespace scenes {

// The horse's clips carry its sounds: the four hoof beats of each gallop stride ("playkhur1" to
// "playkhur4"), "playjump" at the take-off and "playwin", a whinny, as it goes down.
const platform::AnimatorGraph& horse_graph();
// The archer's shooting clip "idleHorseBowShoot" carries the bow's events: "showarrow" as the
// draw starts, "instantiatearrow" and "hidearrow" at the release.
const platform::AnimatorGraph& archer_graph();
const platform::AnimatorGraph& enemy_graph();

}  // namespace scenes
