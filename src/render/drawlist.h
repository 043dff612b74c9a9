#pragma once
// What one frame shows, as plain data: the meshes with their world matrices, the camera, the
// shader values, and the widgets in canvas units. Filled from the world after its frame; the
// renderer reads nothing else.

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace render {

struct MeshDraw {
    int mesh = 0;     // index into the mesh library
    glm::mat4 world;  // the unit mesh to the world: object transform, centre and size
    glm::vec4 color;  // rgb; a is the mesh's own alpha
    // A procedural pattern painted over the colour: rgb accent, a the pattern id
    // (platform::Texture::Pattern; 0, solid, paints none).
    glm::vec4 accent{0, 0, 0, 0};
};

struct View {
    bool has_camera = false;
    glm::vec3 position{0, 0, 0};
    glm::quat rotation{1, 0, 0, 0};
    float field_of_view = 60;  // degrees, vertical
    float far_plane = 400;
};

enum class WidgetLook : std::uint8_t { Normal, Hover, Pressed, Disabled };

struct UiItem {
    enum class Kind : std::uint8_t { Image, Text, Button, Slider };
    Kind kind = Kind::Image;
    platform::Rect rect;  // canvas units, origin top-left
    glm::vec4 color{1, 1, 1, 1};
    std::string sprite;  // Image
    float fill = 1;      // Image: fill from the left; Slider: value as a fraction
    std::string text;    // Text
    float font_size = 48;
    WidgetLook look = WidgetLook::Normal;  // Button, Slider
    bool clipped = false;                  // inside a scroll view: only the part within clip shows
    platform::Rect clip;
};

struct DrawList {
    View view;
    float curve_strength = 0;  // the "_CurveStrength" shader value
    std::vector<MeshDraw> meshes;
    int behind_camera = 0;   // meshes left out of `meshes`: wholly behind the camera
    std::vector<UiItem> ui;  // back to front
    // Lines of the developer overlay, drawn last at the top left; empty when it is off.
    std::vector<std::string> overlay;
    // A warning banner across the top of the screen; empty when there is none.
    std::string warning;

    void clear() {
        meshes.clear();
        behind_camera = 0;
        ui.clear();
        overlay.clear();
        warning.clear();
        view = {};
    }
};

}  // namespace render
