#pragma once
// What the game asks of rendering: meshes on and off, cameras, shader values, lighting.

#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

class MeshRenderer : public Component {
public:
    std::string mesh = "box";  // what the window draws: a placeholder shape name
    Vec3 color{0.8f, 0.8f, 0.8f};
    Vec3 size{1, 1, 1};

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }

private:
    bool enabled_ = true;
};

// A view into the world; the live camera is the active one that was enabled last.
class Camera : public Component {
public:
    float field_of_view = 60;
    float far_plane = 400;
};

class Render {
public:
    virtual ~Render() = default;
    virtual void refresh_environment_lighting() = 0;
    virtual void set_global_float(std::string_view name, float value) = 0;
    virtual float global_float(std::string_view name) const = 0;
};

}  // namespace platform
