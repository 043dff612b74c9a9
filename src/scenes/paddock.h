#pragma once
// The paddock, as content/paddock.scene describes it, and its horse's animator graph: running,
// with jump, duck and turn flags.

#include "platform/animation.h"

namespace platform {
class Runtime;
}

namespace scenes {

void build_paddock(platform::Runtime& runtime);

const platform::AnimatorGraph& paddock_horse_graph();

}  // namespace scenes
