#pragma once
// Every widget a screen shows, where it is drawn and what should hold it: the widget drawn
// nearest above it and the `panel` picture its group is drawn on. The dumps' `widgets` section
// prints it, and the screen tests hold each one to the rule that nothing lies outside its panel.

#include <vector>

#include "render/canvas.h"

namespace engine {
class World;
}
namespace platform {
class SceneObject;
}

namespace app {

struct ShownWidget {
    const platform::SceneObject* object;
    render::ScreenRect rect;  // as drawn, in the screen's pixels, origin top-left
    // The nearest widget drawn above it, and the `panel` picture of a group between the two
    // (the nearest such); null when there is none.
    const platform::SceneObject* parent = nullptr;
    const platform::SceneObject* backdrop = nullptr;
    std::vector<const platform::SceneObject*> under;  // the objects it lies under, root first
    bool outside_parent = false;                      // drawn past its parent on purpose
    bool clipped = false;                             // in a scroll view: only the part in view shows
};

// The shown widgets under `root` (every scene object of the world when null), parents before
// their children, laid out on the world's screen. An empty label draws nothing and is left out,
// as is a widget in a scroll view whose corner lies out of view.
std::vector<ShownWidget> shown_widgets(engine::World& world, const platform::SceneObject* root = nullptr);

}  // namespace app
