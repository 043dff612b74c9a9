#pragma once
// The shapes the game is drawn in, as descriptions: which parts make a mesh, where and in what
// paint. The content layer reads them from its catalogues (content/meshes.catalogue); the
// renderer makes the geometry. A mesh renderer names its shape by `name`.

#include <array>
#include <string>
#include <vector>

#include "platform/math.h"

namespace platform {

// A fixed colour over the renderer's own: rgb, and how much of it (a = 0 keeps the renderer's).
struct Paint {
    float r = 0, g = 0, b = 0, a = 0;
};

// Where a corner of a sliced shape lies along z: written as a number, or at the slice's start or
// end, or at the start or end of the mark in the middle of the slice.
enum class SliceZ { Number, Start, End, MarkStart, MarkEnd };

struct MeshPart {
    enum class Kind {
        Box,
        Cylinder,
        Sphere,
        Dome,
        Octahedron,
        Wedge,
        Extrude,
        Star,
        Stripes,
        Triangle,
        Quad
    };
    Kind kind = Kind::Box;
    Vec3 at, size{1, 1, 1}, turn;  // centre, size, Euler angles in degrees
    Paint paint;
    int sides = 0, rings = 0;   // round parts
    float top = 1;              // a cylinder's top against its base: 1 a cylinder, 0 a cone
    bool upper = true;          // a dome: the top half of its sphere, or the bottom
    std::vector<Vec2> outline;  // an extrusion's convex outline, counter-clockwise
    float depth = 0;            // an extrusion's or a star's thickness along z
    int points = 0;             // a star's
    float outer = 0, inner = 0;
    int bands = 0;  // stripes: bands across x, alternately the renderer's colour and the paint
    std::array<Vec3, 4> corners{};  // a triangle's three or a quad's four
    std::array<SliceZ, 4> corner_z{};
};

struct MeshShape {
    std::string name;
    // Several shapes may share a name, each `along` an axis ('y' or 'z'): a renderer shows the
    // one along its longest side, the first listed on a tie. 0: the only one of its name.
    char along = 0;
    Vec3 turn;  // every part turned so, about the shape's origin
    bool glow = false;
    bool translucent = false;
    float alpha = 1;
    bool keep_place = false;  // the parts are in the unit box already: not fitted to it
    // The parts repeat in `slices` slices along z across the unit box (0: once), with a mark
    // `mark` of a slice long either side of each slice's middle.
    int slices = 0;
    float mark = 0;
    std::vector<MeshPart> parts;
};

// Everything the renderer draws the game in.
struct Shapes {
    std::vector<MeshShape> meshes;
};

}  // namespace platform
