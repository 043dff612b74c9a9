#pragma once
// Small pieces scene content is built from: a child at a place, a box collider, a mesh, a piece
// of a figure, a labelled button, a label, a picture.

#include "platform/physics.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace scenes {

platform::SceneObject& child(platform::SceneObject& parent, const char* name, platform::Vec3 at = {});
platform::Collider& box(platform::SceneObject& o, platform::Vec3 size, platform::Vec3 center,
                        platform::Layer layer, bool trigger);
void mesh(platform::SceneObject& o, const char* shape, platform::Vec3 size, platform::Vec3 color,
          platform::Vec3 center = {});
// A child at a place and turn, drawn as one mesh: what figures and scenery are put together from.
platform::MeshRenderer& piece(platform::SceneObject& parent, const char* name, const char* shape,
                              platform::Vec3 at, platform::Vec3 size, platform::Vec3 color,
                              platform::Quat rotation = platform::Quat::identity());
// A button whose caption is a child label named "<name>label".
platform::Button& button(platform::SceneObject& parent, const char* name, platform::Rect rect,
                         const char* caption);
platform::Text& label(platform::SceneObject& parent, const char* name, platform::Rect rect, float font = 48);
// A picture of a sprite on a child named `name`.
platform::Image& picture(platform::SceneObject& parent, const char* name, platform::Rect rect,
                         const char* sprite);

}  // namespace scenes
