#include "tools/emblem/emblem.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace emblem {

namespace {

struct Vec {
    double x = 0, y = 0;
};
Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
Vec operator*(Vec a, double k) {
    return {a.x * k, a.y * k};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y;
}
double cross(Vec a, Vec b) {
    return a.x * b.y - a.y * b.x;
}
double length(Vec a) {
    return std::sqrt(dot(a, a));
}

struct Colour {
    double r, g, b;
};

constexpr Colour rgb(unsigned hex) {
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

constexpr Colour kDuskHigh = rgb(0x3d5596), kDuskLow = rgb(0x121a3a);
constexpr Colour kGold = rgb(0xf2c14e), kGoldEdge = rgb(0x6b3f10), kShaft = rgb(0xf7f0e1);
constexpr Colour kInk = rgb(0x14142a), kFeather = rgb(0xe0523f);
constexpr double kPi = 3.14159265358979323846;

enum class Kind { box, arc, segment, quad };

// One layer of the drawing in a unit square (x to the right, y down). An outline is the same
// shape grown by `grow` and drawn first in a darker colour.
struct Shape {
    Kind kind;
    std::array<Vec, 4> p{};  // box: centre, half size; arc: centre; segment: its ends; quad: corners
    double round = 0;        // box: corner radius; arc: radius of its middle line; segment: half width
    double half_width = 0;   // arc: half its width
    double gap = 0;          // arc: half the angle of its opening, which faces down
    Colour top{}, bottom{};  // from the top of the shape's shading to its bottom
    double grow = 0;
};

// The shoe: an arc open at the bottom, with three nail holes a side along its middle line.
constexpr Vec kShoeCentre{0.5, 0.47};
constexpr double kShoeRadius = 0.225, kShoeHalfWidth = 0.06, kShoeGap = 0.78;
constexpr std::array kNailAngles = {70.0, 108.0, 145.0};  // degrees from straight down
constexpr double kNailRadius = 0.016;
// The arrow flies corner to corner through the shoe, tail low on the left.
constexpr Vec kTail{0.22, 0.78}, kTip{0.8, 0.2};
constexpr double kShaftHalfWidth = 0.02, kArrowEdge = 0.016;

Shape disc(Vec centre, double radius, Colour c) {
    return {Kind::segment, {centre, centre}, radius, 0, 0, c, c};
}

// A feather either side of the shaft at the tail, swept back.
Shape feather(Vec along, Vec side) {
    const std::array corners{kTail + along * 0.17, kTail + along * 0.08 + side * 0.062,
                             kTail - along * 0.02 + side * 0.062, kTail};
    return {Kind::quad, corners, 0, 0, 0, kFeather, kFeather};
}

// The head, a kite whose back reaches a little behind its barbs.
Shape head(Vec along, Vec across) {
    const std::array corners{kTip + along * 0.05, kTip - along * 0.09 + across * 0.062, kTip - along * 0.11,
                             kTip - along * 0.09 - across * 0.062};
    return {Kind::quad, corners, 0, 0, 0, kShaft, kShaft};
}

// The figure, back to front.
std::vector<Shape> figure() {
    std::vector<Shape> f;
    const Shape shoe{Kind::arc, {kShoeCentre}, kShoeRadius, kShoeHalfWidth, kShoeGap, kGold, kGold};
    Shape shoe_edge = shoe;
    shoe_edge.top = shoe_edge.bottom = kGoldEdge;
    shoe_edge.grow = 0.02;
    f.push_back(shoe_edge);
    f.push_back(shoe);
    for (const double degrees : kNailAngles)
        for (const double side : {-1.0, 1.0}) {
            const double a = degrees * kPi / 180;
            f.push_back(disc(kShoeCentre + Vec{side * std::sin(a), std::cos(a)} * kShoeRadius, kNailRadius,
                             kGoldEdge));
        }
    const Vec along = (kTip - kTail) * (1 / length(kTip - kTail)), across{-along.y, along.x};
    const std::array<Shape, 4> arrow = {
        // The shaft stops short of the tail, where the feathers meet.
        Shape{Kind::segment, {kTail + along * 0.03, kTip}, kShaftHalfWidth, 0, 0, kShaft, kShaft},
        head(along, across),
        feather(along, across),
        feather(along, across * -1),
    };
    for (Shape edge : arrow) {
        edge.top = edge.bottom = kInk;
        edge.grow = kArrowEdge;
        f.push_back(edge);
    }
    f.insert(f.end(), arrow.begin(), arrow.end());
    return f;
}

double segment_distance(Vec q, Vec a, Vec b) {
    const Vec ab = b - a;
    const double along = dot(ab, ab);
    const double t = along > 0 ? std::clamp(dot(q - a, ab) / along, 0.0, 1.0) : 0.0;
    return length(q - (a + ab * t));
}

// How far q lies outside the shape (negative inside), in units of the unit square.
double distance(const Shape& s, Vec q) {
    switch (s.kind) {
        case Kind::box: {
            const Vec d{std::abs(q.x - s.p[0].x) - s.p[1].x + s.round,
                        std::abs(q.y - s.p[0].y) - s.p[1].y + s.round};
            return length({std::max(d.x, 0.0), std::max(d.y, 0.0)}) + std::min(std::max(d.x, d.y), 0.0) -
                   s.round;
        }
        case Kind::arc: {
            // Mirrored onto the right half; within the opening the nearest point is the end's.
            const Vec d{std::abs(q.x - s.p[0].x), q.y - s.p[0].y};
            if (std::atan2(d.x, d.y) >= s.gap) return std::abs(length(d) - s.round) - s.half_width;
            return length(d - Vec{std::sin(s.gap), std::cos(s.gap)} * s.round) - s.half_width;
        }
        case Kind::segment:
            return segment_distance(q, s.p[0], s.p[1]) - s.round;
        case Kind::quad: {
            // Convex: inside when q is on the same side of every edge.
            const std::size_t n = s.p.size();
            double edge = 1e9;
            bool left = true, right = true;
            for (std::size_t i = 0; i < n; ++i) {
                const Vec a = s.p[i], b = s.p[(i + 1) % n];
                edge = std::min(edge, segment_distance(q, a, b));
                const double side = cross(b - a, q - a);
                left = left && side >= 0;
                right = right && side <= 0;
            }
            return left || right ? -edge : edge;
        }
    }
    return 1;
}

struct Pixel {
    double r = 0, g = 0, b = 0, a = 0;  // premultiplied
};

// One shape over the pixel, its edge smoothed over one pixel's width; `shade` runs 0 to 1 over
// the shape's colour from top to bottom.
void paint(Pixel& px, const Shape& s, Vec q, double shade, double pixel) {
    const double cover = std::clamp(0.5 - (distance(s, q) - s.grow) / pixel, 0.0, 1.0);
    if (cover <= 0) return;
    const double t = std::clamp(shade, 0.0, 1.0), keep = 1 - cover;
    const Colour c{s.top.r + (s.bottom.r - s.top.r) * t, s.top.g + (s.bottom.g - s.top.g) * t,
                   s.top.b + (s.bottom.b - s.top.b) * t};
    px = {c.r * cover + px.r * keep, c.g * cover + px.g * keep, c.b * cover + px.b * keep,
          cover + px.a * keep};
}

std::uint8_t byte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

}  // namespace

std::vector<std::uint8_t> draw(int size, Form form) {
    const bool maskable = form == Form::maskable;
    // The tile leaves a clear margin and round corners; the maskable one runs past every edge.
    const Shape tile{Kind::box,
                     {Vec{0.5, 0.5}, maskable ? Vec{1, 1} : Vec{0.46, 0.46}},
                     maskable ? 0 : 0.2,
                     0,
                     0,
                     kDuskHigh,
                     kDuskLow};
    const double tile_top = maskable ? 0 : 0.04, tile_height = maskable ? 1 : 0.92;
    // The maskable form shrinks the figure about the centre to keep it inside the mask's circle.
    const double scale = maskable ? 0.8 : 1.0;
    const std::vector<Shape> shapes = figure();
    const double pixel = 1.0 / size;
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Vec q{(x + 0.5) * pixel, (y + 0.5) * pixel};
            Pixel px;
            paint(px, tile, q, (q.y - tile_top) / tile_height, pixel);
            const Vec f = Vec{0.5, 0.5} + (q - Vec{0.5, 0.5}) * (1 / scale);
            for (const Shape& s : shapes) paint(px, s, f, f.y, pixel / scale);
            std::uint8_t* o = &out[(static_cast<std::size_t>(y) * size + x) * 4];
            o[0] = byte(px.a > 0 ? px.r / px.a : 0);
            o[1] = byte(px.a > 0 ? px.g / px.a : 0);
            o[2] = byte(px.a > 0 ? px.b / px.a : 0);
            o[3] = byte(px.a);
        }
    return out;
}

}  // namespace emblem
