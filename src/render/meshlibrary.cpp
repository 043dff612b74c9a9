/*
 * Turns shape descriptions into triangle lists and finds them again by name. The MeshLibrary
 * constructor calls make_mesh for each description, which feeds its parts through add_part to a
 * MeshBuilder; solids are first gathered in a ConvexPart around the origin, where the winding of
 * their faces is settled, then rotated and moved into place. build comes last: it fits the
 * gathered vertices to the unit box unless told not to, and moves the mesh out of the builder. A
 * mesh's position in the list is the index that find returns and that a draw must carry.
 */
#include "render/meshlibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <numbers>

namespace render {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Quaternion products act from the right: a point is rolled first, then pitched, then yawed, each
// about a fixed axis.
glm::quat euler_rotation(glm::vec3 deg) {
    // The world's convention: yaw about y, then pitch about x, then roll about z.
    return glm::angleAxis(glm::radians(deg.y), glm::vec3{0, 1, 0}) *
           glm::angleAxis(glm::radians(deg.x), glm::vec3{1, 0, 0}) *
           glm::angleAxis(glm::radians(deg.z), glm::vec3{0, 0, 1});
}

// Places the points of a part made around the origin.
struct Placement {
    glm::vec3 center;
    glm::quat rotation;
    // Rotation comes first, about the part's own origin, so center is where that origin lands.
    glm::vec3 operator()(glm::vec3 p) const { return center + rotation * p; }
};

}  // namespace

MeshBuilder& MeshBuilder::triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 paint) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // The cross product's length is twice the area; a face this thin has no usable normal, and
    // dividing by its length could give NaN, so it is dropped.
    if (len < 1e-9f) return *this;
    n /= len;
    mesh_.vertices.push_back({a, n, paint});
    mesh_.vertices.push_back({b, n, paint});
    mesh_.vertices.push_back({c, n, paint});
    return *this;
}

MeshBuilder& MeshBuilder::quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 paint) {
    // Cut along a-c, so the corners must go round the face in order; both halves get the same
    // paint.
    triangle(a, b, c, paint);
    return triangle(a, c, d, paint);
}

namespace {

// Convex parts are made with any winding, then every face is turned to face away from the
// part's centre: the normals and the cull side come out right without care at each call.
struct ConvexPart {
    std::vector<std::array<glm::vec3, 3>> tris;
    void tri(glm::vec3 a, glm::vec3 b, glm::vec3 c) { tris.push_back({a, b, c}); }
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    void emit(MeshBuilder& out, const Placement& at, glm::vec4 paint) const {
        for (auto t : tris) {
            const glm::vec3 mid = (t[0] + t[1] + t[2]) / 3.0f;
            // The vector from the origin to the face's middle stands for outward, which holds when
            // the origin lies inside the part. Testing before placement is enough, as a rotation
            // and a shift keep the winding.
            if (glm::dot(glm::cross(t[1] - t[0], t[2] - t[0]), mid) < 0) std::swap(t[1], t[2]);
            out.triangle(at(t[0]), at(t[1]), at(t[2]), paint);
        }
    }
};

// A prism (or frustum) along y from -h to +h with a polygon cross-section.
ConvexPart prism(const std::vector<glm::vec2>& ring, float half_height, float top_scale) {
    ConvexPart p;
    const glm::vec3 top{0, half_height, 0}, bottom{0, -half_height, 0};
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = ring[i], b = ring[(i + 1) % n];
        const glm::vec3 a0{a.x, -half_height, a.y}, b0{b.x, -half_height, b.y};
        const glm::vec3 a1{a.x * top_scale, half_height, a.y * top_scale};
        const glm::vec3 b1{b.x * top_scale, half_height, b.y * top_scale};
        p.tri(bottom, a0, b0);
        // At 0 the top ring shrinks to one point, so a side is a single triangle and there is no
        // cap: 16 sides make 32 triangles, against 64 for a cylinder.
        if (top_scale > 0) {
            p.quad(a0, b0, b1, a1);
            p.tri(top, b1, a1);
        } else {
            p.tri(a0, b0, top);
        }
    }
    return p;
}

std::vector<glm::vec2> circle(int sides, glm::vec2 radius) {
    std::vector<glm::vec2> ring;
    // The first point is not repeated at the end; prism closes the ring with its modulo.
    for (int i = 0; i < sides; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        ring.push_back({std::cos(a) * radius.x, std::sin(a) * radius.y});
    }
    return ring;
}

}  // namespace

MeshBuilder& MeshBuilder::box(glm::vec3 center, glm::vec3 size, glm::vec3 euler, glm::vec4 paint) {
    const glm::vec3 h = size * 0.5f;
    ConvexPart p;
    auto v = [&](float x, float y, float z) { return glm::vec3{x * h.x, y * h.y, z * h.z}; };
    // Each quad holds one sign fixed and walks the other two round the face. Their winding
    // differs, which emit evens out.
    p.quad(v(-1, -1, -1), v(1, -1, -1), v(1, 1, -1), v(-1, 1, -1));
    p.quad(v(-1, -1, 1), v(1, -1, 1), v(1, 1, 1), v(-1, 1, 1));
    p.quad(v(-1, -1, -1), v(-1, 1, -1), v(-1, 1, 1), v(-1, -1, 1));
    p.quad(v(1, -1, -1), v(1, 1, -1), v(1, 1, 1), v(1, -1, 1));
    p.quad(v(-1, -1, -1), v(1, -1, -1), v(1, -1, 1), v(-1, -1, 1));
    p.quad(v(-1, 1, -1), v(1, 1, -1), v(1, 1, 1), v(-1, 1, 1));
    p.emit(*this, {center, euler_rotation(euler)}, paint);
    return *this;
}

MeshBuilder& MeshBuilder::cylinder(glm::vec3 center, glm::vec3 size, int sides, float top_scale,
                                   glm::vec3 euler, glm::vec4 paint) {
    prism(circle(sides, {size.x / 2, size.z / 2}), size.y / 2, top_scale)
        .emit(*this, {center, euler_rotation(euler)}, paint);
    return *this;
}

namespace {

// Rings [first, last) of a sphere of `rings` rings, as a convex part around the sphere's centre.
ConvexPart sphere_rings(glm::vec3 size, int rings, int sides, int first, int last) {
    ConvexPart p;
    auto at = [&](int ring, int side) {
        // Ring 0 is the +y pole and ring `rings` the -y pole; with 8 rings, ring 4 is the equator.
        const float theta = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi = 2 * kPi * static_cast<float>(side) / static_cast<float>(sides);
        return glm::vec3{std::sin(theta) * std::cos(phi) * size.x / 2, std::cos(theta) * size.y / 2,
                         std::sin(theta) * std::sin(phi) * size.z / 2};
    };
    for (int r = first; r < last; ++r)
        for (int s = 0; s < sides; ++s) {
            const glm::vec3 a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            // At a pole two of the four corners meet: a and b at the top, c and d at the bottom.
            // One triangle is left there.
            if (r == 0)
                p.tri(a, c, d);
            else if (r == rings - 1)
                p.tri(a, b, d);
            else
                p.quad(a, b, c, d);
        }
    return p;
}

}  // namespace

MeshBuilder& MeshBuilder::sphere(glm::vec3 center, glm::vec3 size, int rings, int sides, glm::vec4 paint) {
    sphere_rings(size, rings, sides, 0, rings).emit(*this, {center, glm::quat(1, 0, 0, 0)}, paint);
    return *this;
}

MeshBuilder& MeshBuilder::dome(glm::vec3 center, glm::vec3 size, int rings, int sides, bool top) {
    // The faces are turned away from the whole sphere's centre, which is the dome's base.
    const int half = rings / 2;
    // With 8 rings the top takes 0 to 3 and the bottom 4 to 7. The cut falls on the equator only
    // for an even count. The empty paint has alpha 0, which keeps the renderer's colour.
    sphere_rings(size, rings, sides, top ? 0 : half, top ? half : rings)
        .emit(*this, {center, glm::quat(1, 0, 0, 0)}, {});
    return *this;
}

MeshBuilder& MeshBuilder::octahedron(glm::vec3 center, glm::vec3 size, glm::vec3 euler, glm::vec4 paint) {
    ConvexPart p;
    const glm::vec3 top{0, size.y / 2, 0}, bottom{0, -size.y / 2, 0};
    const glm::vec3 ring[4] = {
        {size.x / 2, 0, 0}, {0, 0, size.z / 2}, {-size.x / 2, 0, 0}, {0, 0, -size.z / 2}};
    for (int i = 0; i < 4; ++i) {
        p.tri(top, ring[i], ring[(i + 1) % 4]);
        p.tri(bottom, ring[i], ring[(i + 1) % 4]);
    }
    p.emit(*this, {center, euler_rotation(euler)}, paint);
    return *this;
}

MeshBuilder& MeshBuilder::wedge(glm::vec3 center, glm::vec3 size, glm::vec3 euler, glm::vec4 paint) {
    const glm::vec3 h = size * 0.5f;
    // Shifted so the part's centre lies inside it for the facing rule.
    const glm::vec3 s{0, h.y / 3, h.z / 3};
    auto v = [&](float x, float y, float z) { return glm::vec3{x * h.x, y * h.y, z * h.z} - s; };
    ConvexPart p;
    p.quad(v(-1, -1, -1), v(1, -1, -1), v(1, -1, 1), v(-1, -1, 1));  // floor
    p.quad(v(-1, -1, 1), v(1, -1, 1), v(1, 1, 1), v(-1, 1, 1));      // tall end
    p.quad(v(-1, -1, -1), v(1, -1, -1), v(1, 1, 1), v(-1, 1, 1));    // slope
    p.tri(v(-1, -1, -1), v(-1, -1, 1), v(-1, 1, 1));
    p.tri(v(1, -1, -1), v(1, -1, 1), v(1, 1, 1));
    p.emit(*this, {center + s, euler_rotation(euler)}, paint);
    return *this;
}

MeshBuilder& MeshBuilder::stripes(glm::vec3 center, glm::vec3 size, int bands, glm::vec4 paint) {
    const float w = size.x / static_cast<float>(bands);
    for (int i = 0; i < bands; ++i) {
        // The middle of band i: for width 1 and 4 bands, w = 0.25 and the middles are -0.375,
        // -0.125, 0.125 and 0.375 from the centre.
        const float x = center.x - size.x / 2 + w * (static_cast<float>(i) + 0.5f);
        box({x, center.y, center.z}, {w, size.y, size.z}, {}, i % 2 == 0 ? glm::vec4{} : paint);
    }
    return *this;
}

MeshBuilder& MeshBuilder::extrude(const std::vector<glm::vec2>& outline, float depth, glm::vec3 center,
                                  glm::vec3 euler, glm::vec4 paint) {
    // The outline must be convex; the prism helper runs along y, so turn it to run along z.
    std::vector<glm::vec2> ring;
    ring.reserve(outline.size());
    // The quarter turn sends prism's y to z and its z to -y; negating y here cancels the latter,
    // so the outline stays upright instead of mirrored.
    for (auto p : outline) ring.push_back({p.x, -p.y});
    const glm::quat to_z = glm::angleAxis(kPi / 2, glm::vec3{1, 0, 0});
    prism(ring, depth / 2, 1).emit(*this, {center, euler_rotation(euler) * to_z}, paint);
    return *this;
}

Mesh MeshBuilder::build() {
    if (fit_ && !mesh_.vertices.empty()) {
        glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (const auto& v : mesh_.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        // A flat mesh has no extent on one axis; the floor keeps the division finite, and its
        // points stay at 0 there.
        const glm::vec3 extent = glm::max(hi - lo, glm::vec3(1e-6f));
        const glm::vec3 mid = (lo + hi) * 0.5f;
        const glm::vec3 k = 1.0f / extent;
        for (auto& v : mesh_.vertices) {
            v.position = (v.position - mid) * k;
            // Scaling each axis bends the normals the other way.
            v.normal = glm::normalize(v.normal * extent);
        }
    }
    // Empties the builder, so build is called once.
    return std::move(mesh_);
}

namespace {

// Corners alternate between outer and inner, the first tip straight up. The outline is not convex,
// but with positive radii and two or more points its edges can all be seen from the middle, which
// is enough for prism's fans and the facing test.
std::vector<glm::vec2> star_outline(int points, float outer, float inner) {
    std::vector<glm::vec2> pts;
    for (int i = 0; i < points * 2; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        const float a = kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(points);
        pts.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    return pts;
}

glm::vec3 vec(platform::Vec3 v) {
    return {v.x, v.y, v.z};
}

glm::vec4 paint_of(const platform::Paint& p) {
    return {p.r, p.g, p.b, p.a};
}

// Where a slice puts a corner along z.
struct Slice {
    float start = 0, end = 0, mark_start = 0, mark_end = 0;
    float z(platform::SliceZ at, float number) const {
        switch (at) {
            case platform::SliceZ::Start:
                return start;
            case platform::SliceZ::End:
                return end;
            case platform::SliceZ::MarkStart:
                return mark_start;
            case platform::SliceZ::MarkEnd:
                return mark_end;
            case platform::SliceZ::Number:
                break;
        }
        return number;
    }
};

// Only Triangle and Quad read the slice; another kind in a sliced shape would be laid in the same
// place once per slice. Those two take absolute corners and ignore at and turn.
void add_part(MeshBuilder& b, const platform::MeshPart& p, const Slice& slice) {
    using Kind = platform::MeshPart::Kind;
    const glm::vec3 at = vec(p.at), size = vec(p.size), turn = vec(p.turn);
    const glm::vec4 paint = paint_of(p.paint);
    auto corner = [&](std::size_t i) {
        return glm::vec3{p.corners[i].x, p.corners[i].y, slice.z(p.corner_z[i], p.corners[i].z)};
    };
    switch (p.kind) {
        case Kind::Box:
            b.box(at, size, turn, paint);
            break;
        case Kind::Cylinder:
            b.cylinder(at, size, p.sides, p.top, turn, paint);
            break;
        case Kind::Sphere:
            b.sphere(at, size, p.rings, p.sides, paint);
            break;
        case Kind::Dome:
            b.dome(at, size, p.rings, p.sides, p.upper);
            break;
        case Kind::Octahedron:
            b.octahedron(at, size, turn, paint);
            break;
        case Kind::Wedge:
            b.wedge(at, size, turn, paint);
            break;
        case Kind::Extrude: {
            std::vector<glm::vec2> outline;
            for (const auto& v : p.outline) outline.push_back({v.x, v.y});
            b.extrude(outline, p.depth, at, turn, paint);
            break;
        }
        case Kind::Star:
            b.extrude(star_outline(p.points, p.outer, p.inner), p.depth, at, turn, paint);
            break;
        case Kind::Stripes:
            b.stripes(at, size, p.bands, paint);
            break;
        case Kind::Triangle:
            b.triangle(corner(0), corner(1), corner(2), paint);
            break;
        case Kind::Quad:
            b.quad(corner(0), corner(1), corner(2), corner(3), paint);
            break;
    }
}

Mesh make_mesh(const platform::MeshShape& shape) {
    MeshBuilder b(shape.name);
    if (shape.keep_place) b.keep_place();
    if (shape.glow) b.glow();
    if (shape.translucent) b.translucent(shape.alpha);
    // A turned shape turns each part about the shape's origin, on top of the part's own turn.
    const bool turned = shape.turn != platform::Vec3{};
    const glm::quat r = euler_rotation(vec(shape.turn));
    // Works on a copy, so the catalogue's part stays as given. With a turn of 90 about y, a part
    // at (1, 0, 0) moves to (0, 0, -1) and one turned 30 about y ends at 120.
    auto placed = [&](platform::MeshPart p) {
        if (!turned) return p;
        const glm::vec3 at = r * vec(p.at), turn = vec(shape.turn) + vec(p.turn);
        p.at = {at.x, at.y, at.z};
        p.turn = {turn.x, turn.y, turn.z};
        return p;
    };
    if (shape.slices == 0) {
        for (const auto& part : shape.parts) add_part(b, placed(part), {});
        return b.build();
    }
    // Slices across the unit box, each with its parts: the world's bend moves vertices, so a long
    // face needs many of them to bend with the rest.
    const int n = shape.slices;
    for (int i = 0; i < n; ++i) {
        Slice s;
        s.start = -0.5f + static_cast<float>(i) / static_cast<float>(n);
        s.end = s.start + 1.0f / static_cast<float>(n);
        // mark is half the marked length as a share of a slice: with 4 slices and mark 0.2, slice
        // 1 runs from -0.25 to 0 and its mark from -0.175 to -0.075.
        const float mid = (s.start + s.end) / 2, mark = shape.mark / static_cast<float>(n);
        s.mark_start = mid - mark;
        s.mark_end = mid + mark;
        for (const auto& part : shape.parts) add_part(b, placed(part), s);
    }
    return b.build();
}

}  // namespace

MeshLibrary::MeshLibrary(const std::vector<platform::MeshShape>& shapes) {
    for (const auto& shape : shapes) {
        // The size before the push is the index the new mesh will get. A repeated name adds a
        // variant instead of replacing the first.
        by_name_[shape.name].push_back({static_cast<int>(meshes_.size()), shape.along});
        meshes_.push_back(make_mesh(shape));
    }
    const auto box = by_name_.find("box");
    // Without a "box" the first mesh stands in; index 0 is valid only for a library that is not
    // empty.
    box_ = box == by_name_.end() ? 0 : box->second.front().index;
}

int MeshLibrary::find(std::string_view name, glm::vec3 size) const {
    const auto it = by_name_.find(name);
    if (it == by_name_.end()) return box_;
    const Variant* best = &it->second.front();
    auto along = [&size](char axis) { return axis == 'z' ? size.z : axis == 'x' ? size.x : size.y; };
    // A strict comparison, so on equal sides the earlier description wins. For size (0.1, 0.1, 1)
    // an axis 'z' reads 1 and beats 'y' at 0.1; a letter other than x or z counts as y.
    for (const auto& v : it->second)
        if (along(v.along) > along(best->along)) best = &v;
    return best->index;
}

}  // namespace render
