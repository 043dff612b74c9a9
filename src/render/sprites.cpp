/*
 * Rasterises described pictures into square atlas cells and finds the cells again by name. For
 * each pixel a Painter walks the picture's layers from bottom to top, turns a signed distance into
 * coverage and blends the colours. Shapes refer to each other by index, so one distance query may
 * recurse through several of them. Coordinates run from -1 to 1 with y pointing down, and a lookup
 * finds a picture only once draw has painted it.
 */
#include "render/sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace render {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Colour is not premultiplied by alpha: with() scales only alpha, and over() divides the blended
// colour by the resulting alpha.
struct Rgba {
    float r, g, b, a;
};

// Coverage of a shape with signed distance d (negative inside), smoothed over about a pixel.
float cover(float d) {
    // The picture is 2 units wide over kSize pixels, so with 96 pixels one pixel is about 0.021
    // units.
    constexpr float kPixel = 2.0f / Sprites::kSize;
    return std::clamp(0.5f - d / kPixel, 0.0f, 1.0f);
}

float circle(float x, float y, float r) {
    return std::hypot(x, y) - r;
}

float box(float x, float y, float hw, float hh) {
    // Outside, the positive parts give the distance to the nearest edge or corner; inside, the
    // larger negative part gives the depth. With hw 0.5 and hh 0.2, the point (0.6, 0) gives 0.1
    // and the centre gives -0.2.
    const float dx = std::abs(x) - hw, dy = std::abs(y) - hh;
    return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}

// Distance to a convex polygon (points in order, either winding); negative inside.
float polygon(float x, float y, const std::vector<std::array<float, 2>>& p) {
    float edge = 1e9f;
    int left = 0, right = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto a = p[i], b = p[(i + 1) % p.size()];
        const float ex = b[0] - a[0], ey = b[1] - a[1];
        // The sign of the cross product tells on which side of the edge the point lies.
        const float side = ex * (y - a[1]) - ey * (x - a[0]);
        (side >= 0 ? left : right)++;
        // The clamp holds the nearest point within the edge, so past its ends the distance is
        // measured to a corner.
        const float t = std::clamp(((x - a[0]) * ex + (y - a[1]) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        edge = std::min(edge, std::hypot(x - a[0] - t * ex, y - a[1] - t * ey));
    }
    // Inside a convex outline the point is on the same side of every edge, whichever way the
    // outline winds, so one of the counts stays 0.
    return left == 0 || right == 0 ? -edge : edge;
}

// Blends by alpha: half-clear over half-clear gives 0.5 + 0.5 * 0.5 = 0.75, of which the top
// colour makes up two thirds.
Rgba over(Rgba top, Rgba under) {
    const float a = top.a + under.a * (1 - top.a);
    // Two fully clear colours would otherwise divide by zero below.
    if (a <= 0) return {0, 0, 0, 0};
    auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
    return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

Rgba with(Rgba c, float coverage) {
    c.a *= coverage;
    return c;
}

// A disc with a dark rim, lit from the top left: the base of the round icons.
Rgba badge(float x, float y, Rgba face, Rgba rim) {
    const float d = circle(x, y, 0.92f);
    // The factor is 0.85 in the middle, reaches 1.1 where x + y is -1 and falls to 0.6 where it is
    // 1.
    const float light = std::clamp(0.85f - 0.25f * (x + y), 0.6f, 1.1f);
    Rgba lit{std::min(face.r * light, 1.0f), std::min(face.g * light, 1.0f), std::min(face.b * light, 1.0f),
             1};
    Rgba c = with(rim, cover(d));
    // Adding 0.12 to the distance shrinks the face to radius 0.8, which leaves a rim 0.12 wide.
    return over(with(lit, cover(d + 0.12f)), c);
}

// Rgba of a colour as the catalogue writes it.
Rgba rgba(const platform::Paint& p) {
    return {p.r, p.g, p.b, p.a};
}

// Edges must ascend, and values needs one entry more than edges. With edges -0.3 and 0.2, v = 0
// takes the second value, v = 0.2 the last.
float step(const platform::Steps& s, float v) {
    for (std::size_t i = 0; i < s.edges.size(); ++i)
        if (v < s.edges[i]) return s.values[i];
    return s.values.back();
}

bool holds(platform::PictureShape::Test test, float v, float edge) {
    using Test = platform::PictureShape::Test;
    switch (test) {
        case Test::Less:
            return v < edge;
        case Test::LessOrEqual:
            return v <= edge;
        case Test::Greater:
            return v > edge;
        case Test::GreaterOrEqual:
            return v >= edge;
    }
    return false;
}

using Outline = std::vector<std::array<float, 2>>;

// A sprite's description made ready to paint: the points of its stars and petals worked out once,
// not at every pixel.
class Painter {
public:
    // Keeps a reference to the picture, which must outlive the painter. Each shape has an entry in
    // points_ at its own index, left empty for kinds that need no points.
    explicit Painter(const platform::SpritePicture& picture)
        : picture_(picture), points_(picture.shapes.size()) {
        using Kind = platform::PictureShape::Kind;
        for (std::size_t i = 0; i < picture.shapes.size(); ++i) {
            const auto& s = picture.shapes[i];
            auto& out = points_[i];
            const float n = static_cast<float>(s.count);
            if (s.kind == Kind::Polygon) {
                out.emplace_back();
                // An odd number left over at the end is ignored.
                for (std::size_t k = 0; k + 1 < s.numbers.size(); k += 2)
                    out.back().push_back({s.numbers[k], s.numbers[k + 1]});
            } else if (s.kind == Kind::Star) {
                // Each point a kite from the middle out to its tip and back between the tips.
                const float outer = s.numbers[0], inner = s.numbers[1];
                for (int k = 0; k < s.count; ++k) {
                    // Starts at -90 degrees, which is up because y points down. With five points
                    // the tips are 72 degrees apart and the inner corners 36 degrees to either
                    // side of a tip.
                    const float a0 = -kPi / 2 + 2 * kPi * static_cast<float>(k) / n;
                    const float a1 = a0 + kPi / n, a2 = a0 - kPi / n;
                    out.push_back({{std::cos(a0) * outer, std::sin(a0) * outer},
                                   {std::cos(a1) * inner, std::sin(a1) * inner},
                                   {0, 0},
                                   {std::cos(a2) * inner, std::sin(a2) * inner}});
                }
            } else if (s.kind == Kind::Petals) {
                // These points are the centres of the petals, not an outline; distance() puts a
                // circle of radius numbers[1] on each.
                out.emplace_back();
                for (int k = 0; k < s.count; ++k) {
                    const float a = 2 * kPi * static_cast<float>(k) / n;
                    out.back().push_back({s.numbers[0] * std::cos(a), s.numbers[0] * std::sin(a)});
                }
            }
        }
    }

    Rgba paint(float x, float y) const {
        Rgba c{0, 0, 0, 0};
        bool ground = true;
        for (const auto& layer : picture_.layers) {
            const Rgba top = paint_layer(layer, x, y);
            // The first layer is taken as it is and keeps its colour even where its alpha is 0;
            // over() would return black there.
            c = ground ? top : over(top, c);
            ground = false;
        }
        return c;
    }

private:
    Rgba paint_layer(const platform::PictureLayer& layer, float x, float y) const {
        using Kind = platform::PictureLayer::Kind;
        switch (layer.kind) {
            case Kind::Badge:
                return badge(x, y, rgba(layer.colour), rgba(layer.second));
            case Kind::Gradient: {
                const float t = (y + 1) / 2;
                const Rgba a = rgba(layer.colour), b = rgba(layer.second);
                // The second colour is added in proportion to the height, not mixed in: the bottom
                // edge shows the sum of both.
                return {a.r + b.r * t, a.g + b.g * t, a.b + b.b * t, a.a + b.a * t};
            }
            case Kind::Fill:
                break;
        }
        Rgba colour = rgba(layer.has_below && y > layer.below ? layer.second : layer.colour);
        if (!layer.light_x.values.empty() || !layer.light_y.values.empty()) {
            // An empty table counts as a factor of 1, and step() must not be called on it because
            // it reads the last value.
            const float across = layer.light_x.values.empty() ? 1 : step(layer.light_x, x);
            const float down = layer.light_y.values.empty() ? 1 : step(layer.light_y, y);
            colour = {std::min(colour.r * across * down, 1.0f), std::min(colour.g * across * down, 1.0f),
                      std::min(colour.b * across * down, 1.0f), colour.a};
        }
        const float d = distance(layer.shape, x, y);
        // A positive inset shrinks the shape: a point 0.05 inside with an inset of 0.1 ends up
        // 0.05 outside.
        return with(colour, cover(layer.inset == 0 ? d : d + layer.inset));
    }

    // Composite shapes recurse through the indices in s.of, so a shape must never lead back to
    // itself.
    float distance(int i, float x, float y) const {
        using Kind = platform::PictureShape::Kind;
        const auto& s = picture_.shapes[static_cast<std::size_t>(i)];
        const auto& n = s.numbers;
        const auto& points = points_[static_cast<std::size_t>(i)];
        switch (s.kind) {
            case Kind::Circle:
                return circle(x - n[0], y - n[1], n[2]);
            case Kind::Box:
                return box(x - n[0], y - n[1], n[2], n[3]);
            case Kind::Polygon:
            case Kind::Star: {
                float d = 1e9f;
                for (const auto& p : points) d = std::min(d, polygon(x, y, p));
                return d;
            }
            case Kind::Petals: {
                float d = 1e9f;
                for (const auto& c : points.front()) d = std::min(d, circle(x - c[0], y - c[1], n[1]));
                return d;
            }
            case Kind::Cross: {
                // Each bar turned by 45 degrees about the cross's middle.
                const float u = x - n[0], v = y - n[1];
                // Both bars use the same half sizes; swapping the two turned axes sets them at
                // right angles.
                return std::min(box((u + v) * 0.7071f, (v - x + n[0]) * 0.7071f, n[2], n[3]),
                                box((u - v) * 0.7071f, (v + x - n[0]) * 0.7071f, n[2], n[3]));
            }
            case Kind::Ring:
                // Measures from the outline of the other shape to both sides, so 0.05 gives a band
                // 0.1 wide.
                return std::abs(distance(s.of[0], x, y)) - n[0];
            case Kind::Union: {
                float d = distance(s.of[0], x, y);
                for (std::size_t k = 1; k < s.of.size(); ++k) d = std::min(d, distance(s.of[k], x, y));
                return d;
            }
            case Kind::Cut:
                // Inside means inside the first shape and outside the second, hence the negated
                // distance.
                return std::max(distance(s.of[0], x, y), -distance(s.of[1], x, y));
            case Kind::Where:
            case Kind::Either: {
                // Picks by a straight line across one axis. Where the test fails and there is no
                // second shape, the huge distance gives zero coverage, so that cut is not
                // smoothed.
                if (holds(s.test, s.axis == 'y' ? y : x, n[0])) return distance(s.of[0], x, y);
                return s.kind == Kind::Either ? distance(s.of[1], x, y) : 1e9f;
            }
            case Kind::Scaled:
                // Scales the point, not the shape: a factor of 2 draws the shape at half size,
                // drawn in toward the origin.
                return distance(s.of[0], x * n[0], y * n[0]);
        }
        return 1e9f;
    }

    const platform::SpritePicture& picture_;
    std::vector<std::vector<Outline>> points_;
};

}  // namespace

bool Sprites::draw(Atlas& atlas, const std::vector<platform::SpritePicture>& pictures) {
    for (const auto& picture : pictures) {
        const Painter painter(picture);
        auto cell = atlas.allocate(kSize, kSize);
        // Pictures painted before the atlas ran out stay in cells_ and can still be found.
        if (!cell) return false;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Samples pixel centres: with 96 pixels, x = 0 gives about -0.995 and x = 95 about
                // 0.995.
                const float u = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
                const float v = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
                const Rgba c = painter.paint(u, v);
                auto byte = [](float f) {
                    return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255));
                };
                atlas.set(cell->x + x, cell->y + y, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
            }
        // emplace keeps the first cell when a name comes twice, though the second picture has used
        // up atlas room as well.
        cells_.emplace(picture.name, *cell);
    }
    return true;
}

const AtlasCell* Sprites::find(std::string_view name) const {
    // The map's transparent comparison lets a string_view be looked up without building a string.
    // Map nodes don't move, so the returned pointer survives later insertions.
    auto it = cells_.find(name);
    return it == cells_.end() ? nullptr : &it->second;
}

}  // namespace render
