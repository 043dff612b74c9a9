#pragma once
// The menu's 3D set: the preview horse with its rider and harness under the menu camera, and the
// two showcases of the shop, each with its own camera: an archer holding the bow on show, and an
// archer seen from behind with the arrows' quiver.

#include <array>
#include <vector>

#include "platform/render.h"
#include "platform/scene.h"

namespace platform {
class Runtime;
}

namespace scenes {

struct MenuStage {
    platform::SceneObject* mainmenucam = nullptr;
    platform::SceneObject* bowselectioncamera = nullptr;
    platform::SceneObject* arrowselectioncamera = nullptr;
    platform::SceneObject* bowselectionobject = nullptr;
    platform::SceneObject* arrowselectionobject = nullptr;
    std::vector<platform::MeshRenderer*> horse;  // the parts that wear the coat
    platform::SceneObject* rider = nullptr;
    platform::SceneObject* saddle = nullptr;
    platform::SceneObject* strips = nullptr;
    platform::SceneObject* reins = nullptr;
    platform::SceneObject* mask = nullptr;
    std::array<platform::SceneObject*, 8> bowsinhand{}, quiver{};
};

MenuStage build_menu_stage(platform::Runtime& rt);

}  // namespace scenes
