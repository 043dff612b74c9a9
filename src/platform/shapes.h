#pragma once
// The shapes the game is drawn in, as descriptions: which parts make a mesh, where and in what
// paint, and which shapes and colours paint a sprite. The content layer reads them from its
// catalogues (content/meshes.catalogue, content/sprites.catalogue); the renderer makes the
// geometry and the pictures. A mesh renderer and an image name theirs by `name`.

#include <array>
#include <string>
#include <vector>

#include "platform/math.h"

namespace platform {

// A colour: rgb and alpha. As a mesh part's paint, a fixed colour over the renderer's own, alpha
// saying how much of it (0 keeps the renderer's).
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
    // one along its longest side, the first listed on a tie. '\0': the only one of its name.
    char along = '\0';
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

// A sprite's shape as a distance from a point of the picture's square [-1, 1]^2 (y down),
// negative inside. Simple shapes by their numbers; the others made of earlier shapes (`of`, their
// places in the sprite's list).
struct PictureShape {
    enum class Kind {
        Circle,   // x y radius
        Box,      // x y half-width half-height
        Polygon,  // convex, x y pairs in order
        Star,     // `count` points; outer, inner radius
        Petals,   // `count` circles round the middle: distance, radius
        Cross,    // two bars crossed at 45 degrees: x y half-length half-width
        Ring,     // the outline of `of[0]`: width
        Union,    // all of `of`
        Cut,      // of[0] less of[1]
        Where,    // of[0] where the test holds, nothing elsewhere
        Either,   // of[0] where the test holds, of[1] elsewhere
        Scaled,   // of[0] drawn smaller by the factor
    };
    enum class Test { Less, LessOrEqual, Greater, GreaterOrEqual };
    Kind kind = Kind::Circle;
    std::vector<float> numbers;
    int count = 0;
    std::vector<int> of;
    char axis = 'x';  // where, either: the test compares this axis of the point with numbers[0]
    Test test = Test::Less;
};

// A factor in steps along an axis: values[i] up to edges[i], the last value past every edge.
struct Steps {
    std::vector<float> values, edges;
};

// One layer of a sprite, over those before it (the first is the picture's ground).
struct PictureLayer {
    enum class Kind {
        Badge,     // a disc with a dark rim, lit from the top left: colour its face, second its rim
        Fill,      // `shape` in colour, shrunk by `inset`
        Gradient,  // the whole square: colour at the top, plus second times how far down
    };
    Kind kind = Kind::Fill;
    int shape = -1;
    float inset = 0;
    Paint colour, second;
    // A fill below `below` (y past it) takes `second` in place of its colour.
    bool has_below = false;
    float below = 0;
    // A fill's colour times these steps across and down (at most 1).
    Steps light_x, light_y;
};

struct SpritePicture {
    std::string name;
    std::vector<PictureShape> shapes;
    std::vector<PictureLayer> layers;
};

// Everything the renderer draws the game in.
struct Shapes {
    std::vector<MeshShape> meshes;
    std::vector<SpritePicture> sprites;  // in the atlas in this order
};

}  // namespace platform
