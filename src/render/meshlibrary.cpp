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
    glm::vec3 operator()(glm::vec3 p) const { return center + rotation * p; }
};

}  // namespace

MeshBuilder& MeshBuilder::triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 paint) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    if (len < 1e-9f) return *this;
    n /= len;
    mesh_.vertices.push_back({a, n, paint});
    mesh_.vertices.push_back({b, n, paint});
    mesh_.vertices.push_back({c, n, paint});
    return *this;
}

MeshBuilder& MeshBuilder::quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 paint) {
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
        const float theta = kPi * static_cast<float>(ring) / static_cast<float>(rings);
        const float phi = 2 * kPi * static_cast<float>(side) / static_cast<float>(sides);
        return glm::vec3{std::sin(theta) * std::cos(phi) * size.x / 2, std::cos(theta) * size.y / 2,
                         std::sin(theta) * std::sin(phi) * size.z / 2};
    };
    for (int r = first; r < last; ++r)
        for (int s = 0; s < sides; ++s) {
            const glm::vec3 a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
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

MeshBuilder& MeshBuilder::extrude(const std::vector<glm::vec2>& outline, float depth, glm::vec3 center,
                                  glm::vec3 euler, glm::vec4 paint) {
    // The outline must be convex; the prism helper runs along y, so turn it to run along z.
    std::vector<glm::vec2> ring;
    ring.reserve(outline.size());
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
        const glm::vec3 extent = glm::max(hi - lo, glm::vec3(1e-6f));
        const glm::vec3 mid = (lo + hi) * 0.5f;
        const glm::vec3 k = 1.0f / extent;
        for (auto& v : mesh_.vertices) {
            v.position = (v.position - mid) * k;
            // Scaling each axis bends the normals the other way.
            v.normal = glm::normalize(v.normal * extent);
        }
    }
    return std::move(mesh_);
}

namespace {

constexpr glm::vec4 kSteel{0.78f, 0.8f, 0.86f, 1};
constexpr glm::vec4 kDarkSteel{0.35f, 0.37f, 0.42f, 1};
constexpr glm::vec4 kWood{0.45f, 0.28f, 0.14f, 1};
constexpr glm::vec4 kDarkWood{0.28f, 0.17f, 0.09f, 1};
constexpr glm::vec4 kSkin{0.93f, 0.76f, 0.6f, 1};
constexpr glm::vec4 kWhite{0.96f, 0.96f, 0.94f, 1};
constexpr glm::vec4 kBlack{0.08f, 0.07f, 0.07f, 1};
constexpr glm::vec4 kAsphalt{0.2f, 0.2f, 0.22f, 1};
constexpr glm::vec4 kLine{0.92f, 0.9f, 0.78f, 1};
constexpr glm::vec4 kLightGold{1, 0.96f, 0.6f, 1};
constexpr glm::vec4 kRed{0.85f, 0.12f, 0.1f, 1};
constexpr glm::vec4 kKeep{0, 0, 0, 0};

std::vector<glm::vec2> star_outline(int points, float outer, float inner) {
    std::vector<glm::vec2> pts;
    for (int i = 0; i < points * 2; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        const float a = kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(points);
        pts.push_back({std::cos(a) * r, std::sin(a) * r});
    }
    return pts;
}

Mesh arrow(bool along_z) {
    // Built along y with the tip down, as a flying arrow is stored; the bow's dummy points ahead.
    const glm::vec3 turn = along_z ? glm::vec3{-90, 0, 0} : glm::vec3{};
    MeshBuilder b("arrow");
    b.cylinder({0, 0, 0}, {0.1f, 1.6f, 0.1f}, 6, 1, turn, kKeep);
    const glm::quat r = euler_rotation(turn);
    b.cylinder(r * glm::vec3{0, -0.9f, 0}, {0.22f, 0.25f, 0.22f}, 6, 0, turn + glm::vec3{180, 0, 0}, kSteel);
    for (int i = 0; i < 3; ++i)
        b.box(r * glm::vec3{0, 0.65f, 0}, {0.3f, 0.3f, 0.02f},
              turn + glm::vec3{0, 60.0f * static_cast<float>(i), 0}, i == 0 ? kRed : kWhite);
    return b.build();
}

// A striped board: bands alternate the renderer's colour and white, so a hazard reads by its
// pattern as well as its colour.
void striped_board(MeshBuilder& b, glm::vec3 center, glm::vec3 size, int bands) {
    const float w = size.x / static_cast<float>(bands);
    for (int i = 0; i < bands; ++i) {
        const float x = center.x - size.x / 2 + w * (static_cast<float>(i) + 0.5f);
        b.box({x, center.y, center.z}, {w, size.y, size.z}, {}, i % 2 == 0 ? kKeep : kWhite);
    }
}

std::vector<Mesh> make_meshes() {
    std::vector<Mesh> m;
    auto add = [&](MeshBuilder& b) { m.push_back(b.build()); };
    {
        MeshBuilder b("box");
        add(b.box({}, {1, 1, 1}));
    }
    {
        MeshBuilder b("sphere");
        add(b.sphere({}, {1, 1, 1}, 6, 10));
    }
    {
        MeshBuilder b("cylinder");
        add(b.cylinder({}, {1, 1, 1}, 12));
    }
    {
        MeshBuilder b("cone");
        add(b.cylinder({}, {1, 1, 1}, 12, 0));
    }
    {
        MeshBuilder b("wedge");
        add(b.wedge({}, {1, 1, 1}));
    }
    {
        MeshBuilder b("disc");
        add(b.cylinder({}, {1, 0.1f, 1}, 24));
    }
    {
        MeshBuilder b("octahedron");
        add(b.octahedron({}, {1, 1, 1}));
    }
    {
        MeshBuilder b("capsule");
        b.cylinder({}, {1, 1, 1}, 10)
            .dome({0, 0.5f, 0}, {1, 1, 1}, 6, 10, true)
            .dome({0, -0.5f, 0}, {1, 1, 1}, 6, 10, false);
        add(b);
    }
    {
        MeshBuilder b("plane");
        b.keep_place().triangle({-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f});
        b.triangle({-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f});
        add(b);
    }
    {
        // Round, gold and spinning: a coin faces the street with a star standing proud of it.
        MeshBuilder b("coin");
        b.glow().cylinder({}, {1, 0.2f, 1}, 16, 1, {90, 0, 0});
        b.extrude(star_outline(5, 0.32f, 0.15f), 0.3f, {}, {}, kLightGold);
        add(b);
    }
    {
        MeshBuilder b("coins20");
        b.glow().cylinder({}, {1, 0.2f, 1}, 20, 1, {90, 0, 0});
        b.box({0, 0, 0}, {0.56f, 0.14f, 0.3f}, {}, kLightGold)
            .box({0, 0, 0}, {0.14f, 0.56f, 0.3f}, {}, kLightGold);
        add(b);
    }
    {
        // A cut gem: a flat table, a short crown and a deep pointed pavilion.
        MeshBuilder b("gem");
        b.glow().cylinder({0, 0.25f, 0}, {1, 0.3f, 1}, 8, 0.6f);
        b.cylinder({0, -0.3f, 0}, {1, 0.8f, 1}, 8, 0, {180, 0, 0}, {0.55f, 1, 1, 0.35f});
        add(b);
    }
    {
        // A horseshoe magnet, red with steel poles, open end down.
        MeshBuilder b("magnet");
        b.glow();
        const int parts = 7;
        for (int i = 0; i < parts; ++i) {
            const float a = kPi * (static_cast<float>(i) + 0.5f) / parts;
            b.box({std::cos(a) * 0.35f, 0.2f + std::sin(a) * 0.35f, 0}, {0.2f, 0.19f, 0.3f},
                  {0, 0, glm::degrees(a) - 90});
        }
        b.box({-0.35f, -0.05f, 0}, {0.2f, 0.5f, 0.3f}).box({0.35f, -0.05f, 0}, {0.2f, 0.5f, 0.3f});
        b.box({-0.35f, -0.4f, 0}, {0.2f, 0.2f, 0.3f}, {}, kSteel)
            .box({0.35f, -0.4f, 0}, {0.2f, 0.2f, 0.3f}, {}, kSteel);
        add(b);
    }
    {
        // A lightning bolt: two slanted slabs and a point.
        MeshBuilder b("bolt");
        b.glow();
        b.extrude({{-0.1f, 0.6f}, {0.35f, 0.6f}, {0.15f, 0.05f}, {-0.3f, 0.05f}}, 0.3f, {});
        b.extrude({{-0.15f, 0.1f}, {0.3f, 0.1f}, {0.1f, -0.6f}}, 0.3f, {});
        add(b);
    }
    {
        // A flat plate with arrows painted along the street.
        MeshBuilder b("quad");
        b.box({0, 0, 0}, {1, 0.6f, 1});
        for (int i = 0; i < 3; ++i) {
            const float z = -0.3f + 0.3f * static_cast<float>(i);
            b.box({-0.12f, 0.35f, z}, {0.36f, 0.1f, 0.08f}, {0, 40, 0}, kBlack);
            b.box({0.12f, 0.35f, z}, {0.36f, 0.1f, 0.08f}, {0, -40, 0}, kBlack);
        }
        add(b);
    }
    {
        // A foot soldier: legs, tunic in the renderer's colour, skin, a steel helmet, arms.
        MeshBuilder b("enemy");
        b.box({-0.2f, 0.45f, 0}, {0.28f, 0.9f, 0.3f}, {}, kDarkWood)
            .box({0.2f, 0.45f, 0}, {0.28f, 0.9f, 0.3f}, {}, kDarkWood);
        b.box({0, 1.35f, 0}, {0.8f, 1.0f, 0.45f});
        b.box({0, 1.0f, 0}, {0.84f, 0.12f, 0.5f}, {}, kBlack);
        b.box({-0.52f, 1.35f, 0.1f}, {0.22f, 0.85f, 0.25f}, {-20, 0, 0});
        b.box({0.52f, 1.35f, 0.1f}, {0.22f, 0.85f, 0.25f}, {-20, 0, 0});
        b.sphere({0, 2.1f, 0}, {0.5f, 0.55f, 0.5f}, 6, 10, kSkin);
        b.cylinder({0, 2.45f, 0}, {0.6f, 0.35f, 0.6f}, 10, 0.2f, {}, kDarkSteel);
        b.box({0, 2.24f, 0.26f}, {0.08f, 0.3f, 0.06f}, {}, kDarkSteel);
        add(b);
    }
    {
        MeshBuilder b("sword");
        b.box({0, 0.25f, 0}, {0.12f, 1.3f, 0.03f}).cylinder({0, 0.95f, 0}, {0.12f, 0.1f, 0.03f}, 4, 0);
        b.box({0, -0.42f, 0}, {0.4f, 0.06f, 0.08f}, {}, kDarkSteel);
        b.box({0, -0.58f, 0}, {0.07f, 0.26f, 0.07f}, {}, kWood)
            .sphere({0, -0.74f, 0}, {0.1f, 0.1f, 0.1f}, 4, 6, kDarkSteel);
        add(b);
    }
    m.push_back(arrow(false));
    m.push_back(arrow(true));
    {
        // A burst: three crossed spikes.
        MeshBuilder b("sparkle");
        b.glow().translucent(0.85f);
        b.octahedron({}, {1, 0.2f, 0.2f}).octahedron({}, {0.2f, 1, 0.2f}).octahedron({}, {0.2f, 0.2f, 1});
        b.octahedron({}, {0.5f, 0.5f, 0.5f}, {45, 45, 0}, kWhite);
        add(b);
    }
    {
        MeshBuilder b("blood");
        b.cylinder({0, 0, 0}, {1, 0.5f, 0.8f}, 9).cylinder({0.35f, 0, 0.3f}, {0.4f, 0.4f, 0.35f}, 7);
        b.cylinder({-0.3f, 0, -0.35f}, {0.3f, 0.3f, 0.3f}, 7)
            .cylinder({0.4f, 0, -0.3f}, {0.18f, 0.3f, 0.2f}, 6);
        add(b);
    }
    {
        // The boost's streak behind the rider: a cone opening toward the horse.
        MeshBuilder b("trail");
        b.glow().translucent(0.35f).cylinder({}, {1, 1, 1}, 12, 0, {-90, 0, 0});
        add(b);
    }
    {
        MeshBuilder b("shield");
        b.glow().translucent(0.28f).sphere({}, {1, 1, 1}, 8, 16);
        add(b);
    }
    {
        // The street: asphalt between raised pavements (the renderer's colour), lane lines and
        // dashes, in place so a long segment keeps its proportions across. The rider only ever
        // sees it from above, between the kerbs: the tops and the kerbs' faces toward the road are
        // all it draws, which keeps the street's many vertices few.
        MeshBuilder b("ground");
        b.keep_place();
        const float road = 0.375f;  // 18 of 24 units across: three lanes of six
        // From x0 to x1 across and z0 to z1 along, at height y, facing up.
        auto top = [&b](float x0, float x1, float y, float z0, float z1, glm::vec4 paint) {
            b.quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, paint);
        };
        // In slices along the street: the world's bend moves vertices, so a long face needs many
        // of them to bend with the rest.
        constexpr int kSlices = 40;
        constexpr float kLineWidth = 0.008f, kLineTop = 0.02f;
        for (int i = 0; i < kSlices; ++i) {
            const float z0 = -0.5f + static_cast<float>(i) / kSlices, z1 = z0 + 1.0f / kSlices;
            top(-road, road, 0, z0, z1, kAsphalt);
            top(-0.5f, -road, 0.5f, z0, z1, {});
            top(road, 0.5f, 0.5f, z0, z1, {});
            b.quad({-road, 0, z1}, {-road, 0, z0}, {-road, 0.5f, z0}, {-road, 0.5f, z1});
            b.quad({road, 0, z0}, {road, 0, z1}, {road, 0.5f, z1}, {road, 0.5f, z0});
            for (float x : {-road + 0.005f, road - 0.005f})
                top(x - kLineWidth / 2, x + kLineWidth / 2, kLineTop, z0, z1, kLine);
            // A dash on each lane line, half a slice long.
            const float mid = (z0 + z1) / 2, dash = 0.25f / kSlices;
            for (float x : {-0.125f, 0.125f})
                top(x - kLineWidth / 2, x + kLineWidth / 2, kLineTop, mid - dash, mid + dash, kLine);
        }
        add(b);
    }
    {
        // A pitched roof: sloped faces meeting at a ridge along z, and gable ends. It sits on a
        // house, so it has no underside: from the street that would be a face as large as the
        // slopes, drawn only to be hidden by the house's front.
        MeshBuilder b("roof");
        b.keep_place();
        const glm::vec3 l0{-0.5f, -0.5f, -0.5f}, r0{0.5f, -0.5f, -0.5f}, t0{0, 0.5f, -0.5f};
        const glm::vec3 l1{-0.5f, -0.5f, 0.5f}, r1{0.5f, -0.5f, 0.5f}, t1{0, 0.5f, 0.5f};
        b.triangle(l0, t0, r0).triangle(l1, r1, t1).quad(l0, l1, t1, t0).quad(r0, t0, t1, r1);
        add(b);
    }
    {
        // A tall roadblock: striped planks between two posts, angular and banded where pickups
        // are round and plain.
        MeshBuilder b("barrier");
        b.box({-0.46f, 0, 0}, {0.08f, 1, 0.6f}, {}, kDarkSteel)
            .box({0.46f, 0, 0}, {0.08f, 1, 0.6f}, {}, kDarkSteel);
        for (float y : {-0.28f, 0.05f, 0.36f}) striped_board(b, {0, y, 0}, {0.86f, 0.24f, 0.4f}, 7);
        b.box({0, -0.48f, 0}, {1, 0.04f, 1}, {}, kDarkSteel);
        add(b);
    }
    {
        MeshBuilder b("hurdle");
        b.box({-0.45f, 0, 0}, {0.06f, 1, 1}, {}, kDarkSteel)
            .box({0.45f, 0, 0}, {0.06f, 1, 1}, {}, kDarkSteel);
        striped_board(b, {0, 0.15f, 0}, {0.84f, 0.6f, 0.6f}, 9);
        add(b);
    }
    {
        // The horse, facing +z: body, neck and head, four legs, a dark mane and tail.
        MeshBuilder b("horse");
        b.box({0, 1.15f, 0}, {0.9f, 0.8f, 2.2f});
        b.box({0, 1.75f, 1.15f}, {0.5f, 1.0f, 0.55f}, {-30, 0, 0});
        b.box({0, 2.2f, 1.55f}, {0.42f, 0.42f, 0.8f}, {20, 0, 0});
        b.box({0, 2.05f, 0.95f}, {0.12f, 0.7f, 0.3f}, {-30, 0, 0}, kBlack);
        for (float x : {-0.3f, 0.3f})
            for (float z : {-0.85f, 0.85f})
                b.box({x, 0.4f, z}, {0.2f, 0.8f, 0.22f}).box({x, 0.05f, z}, {0.22f, 0.1f, 0.26f}, {}, kBlack);
        b.box({0, 1.2f, -1.25f}, {0.16f, 0.8f, 0.2f}, {25, 0, 0}, kBlack);
        b.box({0, 1.6f, 0.1f}, {0.95f, 0.12f, 0.7f}, {}, kWood);
        add(b);
    }
    {
        // The mounted archer from the saddle up: legs astride, a tunic, head and a pointed hood.
        MeshBuilder b("archer");
        b.box({-0.32f, 0.25f, 0.1f}, {0.18f, 0.5f, 0.5f}, {}, kDarkWood)
            .box({0.32f, 0.25f, 0.1f}, {0.18f, 0.5f, 0.5f}, {}, kDarkWood);
        b.box({0, 0.8f, 0}, {0.55f, 0.8f, 0.35f});
        b.box({-0.36f, 0.9f, 0.2f}, {0.15f, 0.15f, 0.6f}).box({0.36f, 0.9f, 0.2f}, {0.15f, 0.15f, 0.6f});
        b.sphere({0, 1.4f, 0}, {0.36f, 0.4f, 0.36f}, 6, 10, kSkin);
        b.cylinder({0, 1.68f, -0.03f}, {0.42f, 0.35f, 0.42f}, 8, 0, {}, {0.18f, 0.4f, 0.16f, 1});
        add(b);
    }
    return m;
}

}  // namespace

MeshLibrary::MeshLibrary() : meshes_(make_meshes()) {
    int arrows = 0;
    for (int i = 0; i < static_cast<int>(meshes_.size()); ++i) {
        const auto& name = meshes_[static_cast<std::size_t>(i)].name;
        if (name == "arrow") (arrows++ == 0 ? arrow_along_y_ : arrow_along_z_) = i;
        by_name_.emplace(name, i);
    }
    box_ = by_name_.at("box");
}

int MeshLibrary::find(std::string_view name, glm::vec3 size) const {
    if (name == "arrow") return size.z > size.y ? arrow_along_z_ : arrow_along_y_;
    auto it = by_name_.find(name);
    return it == by_name_.end() ? box_ : it->second;
}

}  // namespace render
