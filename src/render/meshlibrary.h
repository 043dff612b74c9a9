#pragma once
// The world's shapes, made from their descriptions (content/meshes.catalogue) and looked up by a
// MeshRenderer's `mesh` name. Every mesh fills the unit box [-0.5, 0.5] on each axis, so a
// renderer's `size` is the size it shows at. An unknown name draws as a box.

#include <glm/glm.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shapes.h"

namespace render {

struct Vertex {
    glm::vec3 position;
    glm::vec3 normal;
    // A fixed colour painted over the renderer's own: rgb, and how much of it (a = 1 replaces the
    // renderer's colour, 0 keeps it). Lets a red magnet have silver tips.
    glm::vec4 paint{0, 0, 0, 0};
};

struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;  // triangles, counter-clockwise seen from outside
    bool translucent = false;      // drawn after the solid world, blended, at `alpha`
    float alpha = 1;
    bool glow = false;  // lit less by the sun: pickups and effects stay bright in shade
};

// Builds shapes out of parts placed in a free space, then fits the whole into the unit box.
class MeshBuilder {
public:
    explicit MeshBuilder(std::string name) { mesh_.name = std::move(name); }

    // Each part is placed by its centre, size and rotation (degrees, yaw-pitch-roll as the
    // world's Euler angles), painted with `paint` (alpha 0: the renderer's colour).
    MeshBuilder& box(glm::vec3 center, glm::vec3 size, glm::vec3 euler = {}, glm::vec4 paint = {});
    // A round prism along y: `sides` faces; top_scale < 1 narrows its top (1 a cylinder, 0 a cone).
    MeshBuilder& cylinder(glm::vec3 center, glm::vec3 size, int sides = 16, float top_scale = 1,
                          glm::vec3 euler = {}, glm::vec4 paint = {});
    MeshBuilder& sphere(glm::vec3 center, glm::vec3 size, int rings = 8, int sides = 12,
                        glm::vec4 paint = {});
    // The top (or bottom) half of such a sphere, open at its equator: a capsule's cap.
    MeshBuilder& dome(glm::vec3 center, glm::vec3 size, int rings, int sides, bool top);
    MeshBuilder& octahedron(glm::vec3 center, glm::vec3 size, glm::vec3 euler = {}, glm::vec4 paint = {});
    // A ramp rising along +z, full height at the far end.
    MeshBuilder& wedge(glm::vec3 center, glm::vec3 size, glm::vec3 euler = {}, glm::vec4 paint = {});
    // A flat outline extruded along z: points counter-clockwise in the xy plane.
    // A box cut into `bands` bands across x, alternately the renderer's colour and `paint`.
    MeshBuilder& stripes(glm::vec3 center, glm::vec3 size, int bands, glm::vec4 paint);
    MeshBuilder& extrude(const std::vector<glm::vec2>& outline, float depth, glm::vec3 center,
                         glm::vec3 euler = {}, glm::vec4 paint = {});
    MeshBuilder& triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 paint = {});
    // A flat four-sided face, corners counter-clockwise seen from the side it shows: for a surface
    // only ever seen from one side, where a whole box would draw faces nobody sees.
    MeshBuilder& quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 paint = {});

    // Leaves the parts where they are (the caller built them in the unit box already).
    MeshBuilder& keep_place() {
        fit_ = false;
        return *this;
    }
    MeshBuilder& translucent(float alpha) {
        mesh_.translucent = true;
        mesh_.alpha = alpha;
        return *this;
    }
    MeshBuilder& glow() {
        mesh_.glow = true;
        return *this;
    }
    // The mesh, scaled and centred to fill the unit box (unless keep_place was asked).
    Mesh build();

private:
    Mesh mesh_;
    bool fit_ = true;
};

class MeshLibrary {
public:
    explicit MeshLibrary(const std::vector<platform::MeshShape>& shapes);
    const std::vector<Mesh>& meshes() const { return meshes_; }
    // Index of the mesh a renderer of that name and size shows; the "box" for unknown names. A
    // name with shapes along several axes shows the one along the renderer's longest side, so the
    // bow's dummy arrow (long in z) and a flying arrow (long in y, tip down) share the name.
    int find(std::string_view name, glm::vec3 size) const;

private:
    struct Variant {
        int index;
        char along;
    };
    std::vector<Mesh> meshes_;
    std::map<std::string, std::vector<Variant>, std::less<>> by_name_;
    int box_ = 0;
};

}  // namespace render
