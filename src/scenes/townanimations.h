#pragma once
// The state machines of the horse, the archer and the enemies.

#include "platform/animation.h"

namespace scenes {

const platform::AnimatorGraph& horse_graph();
// The archer's shooting clip "idleHorseBowShoot" carries the bow's events: "showarrow" as the
// draw starts, "instantiatearrow" and "hidearrow" at the release.
const platform::AnimatorGraph& archer_graph();
const platform::AnimatorGraph& enemy_graph();

}  // namespace scenes
