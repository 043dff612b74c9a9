#pragma once
// The gameplay scene "Paddock": the second horse controller's horse running in place on a
// treadmill street, with its accelerate and brake buttons, a few "rola" rollers to bounce off
// and a pause panel with the way back to the menu.

namespace platform {
class Runtime;
}

namespace scenes {

void build_paddock(platform::Runtime& runtime);

}  // namespace scenes
