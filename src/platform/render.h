#pragma once
// What the game asks of rendering: meshes on and off, cameras, shader values, lighting.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

// A picture painted in code from two colours and a pattern, laid over a part in the part's own
// space (so a coat reads the same on a long body and a short leg).
struct Texture {
    enum class Pattern : std::uint8_t {
        Solid,    // base colour only
        Dapple,   // small round accent spots scattered over the base
        Patches,  // large irregular accent patches (a pinto coat)
        Stripes,  // accent bands across the part's long axis
        Blaze,    // an accent band along the top of the part (a dorsal stripe, a blaze)
        Speckle,  // fine accent flecks (an appaloosa's blanket)
    };
    std::string name;
    Vec3 base{0.8f, 0.8f, 0.8f};
    Vec3 accent{0.2f, 0.2f, 0.2f};
    Pattern pattern = Pattern::Solid;
    bool operator==(const Texture&) const = default;
};

// How a renderer paints. Textures are long-lived tables the scenes point into; a material without
// a main texture paints with its renderer's colour.
struct Material {
    std::string name;
    const Texture* main_texture = nullptr;
    bool operator==(const Material&) const = default;
};

class MeshRenderer : public Component {
public:
    std::string mesh = "box";  // a shape of the window's mesh library, by name
    Vec3 color{0.8f, 0.8f, 0.8f};
    Vec3 size{1, 1, 1};    // the shape fills a box of this size...
    Vec3 center{0, 0, 0};  // ...centred here in the object's own space
    // The first material is "the" material: when it has a main texture, that texture is painted
    // instead of color.
    std::vector<Material> materials;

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
    // Rises each time a camera comes alive: the live camera has the largest.
    std::uint64_t activation() const { return activation_; }

protected:
    void on_hierarchy_active(bool active) override;

private:
    std::uint64_t activation_ = 0;
};

class Render {
public:
    virtual ~Render() = default;
    virtual void refresh_environment_lighting() = 0;
    virtual void set_global_float(std::string_view name, float value) = 0;
    virtual float global_float(std::string_view name) const = 0;
};

}  // namespace platform
