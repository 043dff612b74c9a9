#include "render/sprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace render {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Rgba {
    float r, g, b, a;
};

// A picture as a function of the point in [-1, 1]^2 (y down): its colour there.
using Paint = std::function<Rgba(float x, float y)>;

// Coverage of a shape with signed distance d (negative inside), smoothed over about a pixel.
float cover(float d) {
    constexpr float kPixel = 2.0f / Sprites::kSize;
    return std::clamp(0.5f - d / kPixel, 0.0f, 1.0f);
}

float circle(float x, float y, float r) {
    return std::hypot(x, y) - r;
}

float box(float x, float y, float hw, float hh) {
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
        const float side = ex * (y - a[1]) - ey * (x - a[0]);
        (side >= 0 ? left : right)++;
        const float t = std::clamp(((x - a[0]) * ex + (y - a[1]) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
        edge = std::min(edge, std::hypot(x - a[0] - t * ex, y - a[1] - t * ey));
    }
    return left == 0 || right == 0 ? -edge : edge;
}

Rgba over(Rgba top, Rgba under) {
    const float a = top.a + under.a * (1 - top.a);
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
    const float light = std::clamp(0.85f - 0.25f * (x + y), 0.6f, 1.1f);
    Rgba lit{std::min(face.r * light, 1.0f), std::min(face.g * light, 1.0f), std::min(face.b * light, 1.0f),
             1};
    Rgba c = with(rim, cover(d));
    return over(with(lit, cover(d + 0.12f)), c);
}

const std::vector<std::array<float, 2>> kBoltUpper{
    {-0.05f, -0.85f}, {0.45f, -0.85f}, {0.15f, -0.05f}, {-0.35f, -0.05f}};
const std::vector<std::array<float, 2>> kBoltLower{{-0.25f, -0.15f}, {0.4f, -0.15f}, {-0.15f, 0.85f}};

Rgba coin(float x, float y) {
    Rgba c = badge(x, y, {1, 0.8f, 0.15f, 1}, {0.62f, 0.4f, 0.02f, 1});
    // A raised ring and a star in the middle.
    const float ring = std::abs(circle(x, y, 0.62f)) - 0.05f;
    c = over(with({0.85f, 0.6f, 0.05f, 1}, cover(ring)), c);
    std::vector<std::array<float, 2>> star;
    float d = 1e9f;
    for (int i = 0; i < 5; ++i) {
        const float a0 = -kPi / 2 + 2 * kPi * static_cast<float>(i) / 5;
        const float a1 = a0 + 2 * kPi / 5 * 0.5f;
        const float a2 = a0 - 2 * kPi / 5 * 0.5f;
        std::vector<std::array<float, 2>> tri{{std::cos(a0) * 0.42f, std::sin(a0) * 0.42f},
                                              {std::cos(a1) * 0.17f, std::sin(a1) * 0.17f},
                                              {0, 0},
                                              {std::cos(a2) * 0.17f, std::sin(a2) * 0.17f}};
        d = std::min(d, polygon(x, y, tri));
    }
    return over(with({1, 0.96f, 0.7f, 1}, cover(d)), c);
}

Rgba gem(float x, float y) {
    const std::vector<std::array<float, 2>> outline{
        {-0.85f, -0.3f}, {-0.45f, -0.75f}, {0.45f, -0.75f}, {0.85f, -0.3f}, {0, 0.9f}};
    const float d = polygon(x, y, outline);
    Rgba c = with({0.05f, 0.35f, 0.45f, 1}, cover(d));
    const float facet = x < -0.3f ? 0.75f : x > 0.3f ? 0.95f : 1.15f;
    const float top = y < -0.3f ? 1.2f : 1;
    c = over(with({std::min(0.25f * facet * top, 1.0f), std::min(0.85f * facet * top, 1.0f),
                   std::min(0.95f * facet * top, 1.0f), 1},
                  cover(d + 0.1f)),
             c);
    // A glint.
    return over(with({1, 1, 1, 0.85f}, cover(circle(x + 0.35f, y + 0.45f, 0.1f))), c);
}

Rgba bolt(float x, float y) {
    Rgba c = badge(x, y, {0.25f, 0.5f, 1, 1}, {0.08f, 0.18f, 0.5f, 1});
    const float d =
        std::min(polygon(x * 1.25f, y * 1.25f, kBoltUpper), polygon(x * 1.25f, y * 1.25f, kBoltLower));
    return over(with({1, 0.95f, 0.4f, 1}, cover(d)), c);
}

Rgba magnet(float x, float y) {
    Rgba c = badge(x, y, {0.95f, 0.95f, 0.97f, 1}, {0.45f, 0.45f, 0.5f, 1});
    // A horseshoe, open at the bottom, red with steel poles.
    const float ring = std::abs(circle(x, y + 0.05f, 0.38f)) - 0.14f;
    const float arch = y <= -0.05f ? ring : 1e9f;
    const float legs =
        std::min(box(x - 0.38f, y - 0.2f, 0.14f, 0.25f), box(x + 0.38f, y - 0.2f, 0.14f, 0.25f));
    const float body = std::min(arch, legs);
    const bool pole = y > 0.25f;
    return over(with(pole ? Rgba{0.6f, 0.62f, 0.68f, 1} : Rgba{0.9f, 0.12f, 0.1f, 1}, cover(body)), c);
}

Rgba shield(float x, float y) {
    const std::vector<std::array<float, 2>> outline{
        {-0.75f, -0.8f}, {0.75f, -0.8f}, {0.7f, 0.1f}, {0, 0.9f}, {-0.7f, 0.1f}};
    const float d = polygon(x, y, outline);
    Rgba c = with({0.1f, 0.3f, 0.55f, 1}, cover(d));
    return over(with({0.45f, 0.8f, 1, 1}, cover(d + 0.14f)), c);
}

Rgba star(float x, float y) {
    float d = 1e9f;
    for (int i = 0; i < 5; ++i) {
        const float a0 = -kPi / 2 + 2 * kPi * static_cast<float>(i) / 5;
        const float a1 = a0 + kPi / 5, a2 = a0 - kPi / 5;
        d = std::min(d, polygon(x, y,
                                {{std::cos(a0) * 0.95f, std::sin(a0) * 0.95f},
                                 {std::cos(a1) * 0.38f, std::sin(a1) * 0.38f},
                                 {0, 0},
                                 {std::cos(a2) * 0.38f, std::sin(a2) * 0.38f}}));
    }
    Rgba c = with({0.75f, 0.5f, 0.05f, 1}, cover(d));
    return over(with({1, 0.85f, 0.2f, 1}, cover(d + 0.08f)), c);
}

Rgba pause(float x, float y) {
    Rgba c = badge(x, y, {0.2f, 0.22f, 0.28f, 1}, {0.05f, 0.05f, 0.08f, 1});
    const float bars = std::min(box(x - 0.2f, y, 0.1f, 0.38f), box(x + 0.2f, y, 0.1f, 0.38f));
    return over(with({1, 1, 1, 1}, cover(bars)), c);
}

// A red cross over the right of a switch's face: the thing is off.
Rgba struck(float x, float y, Rgba c) {
    const float cross = std::min(box((x - 0.35f + y) * 0.7071f, (y - x + 0.35f) * 0.7071f, 0.2f, 0.04f),
                                 box((x - 0.35f - y) * 0.7071f, (y + x - 0.35f) * 0.7071f, 0.2f, 0.04f));
    return over(with({1, 0.3f, 0.25f, 1}, cover(cross)), c);
}

Rgba speaker(float x, float y, bool on) {
    Rgba c = badge(x, y, {0.2f, 0.22f, 0.28f, 1}, {0.05f, 0.05f, 0.08f, 1});
    const float body =
        std::min(box(x + 0.3f, y, 0.12f, 0.15f),
                 polygon(x, y, {{-0.2f, -0.15f}, {0.05f, -0.4f}, {0.05f, 0.4f}, {-0.2f, 0.15f}}));
    c = over(with({1, 1, 1, 1}, cover(body)), c);
    if (on) {
        for (float r : {0.28f, 0.46f}) {
            const float wave = x > 0.1f ? std::abs(circle(x - 0.05f, y, r)) - 0.04f : 1e9f;
            c = over(with({1, 1, 1, 1}, cover(wave)), c);
        }
    } else {
        c = struck(x, y, c);
    }
    return c;
}

// A music note on the switch's badge: two heads, their stems and the beam; crossed out when off.
Rgba note(float x, float y, bool on) {
    Rgba c = badge(x, y, {0.2f, 0.22f, 0.28f, 1}, {0.05f, 0.05f, 0.08f, 1});
    const float heads = std::min(circle(x + 0.25f, y - 0.3f, 0.15f), circle(x - 0.25f, y - 0.22f, 0.15f));
    const float stems =
        std::min(box(x + 0.12f, y + 0.05f, 0.035f, 0.35f), box(x - 0.38f, y + 0.13f, 0.035f, 0.35f));
    const float beam =
        polygon(x, y, {{-0.155f, -0.4f}, {0.415f, -0.48f}, {0.415f, -0.34f}, {-0.155f, -0.26f}});
    c = over(with({1, 1, 1, 1}, cover(std::min({heads, stems, beam}))), c);
    return on ? c : struck(x, y, c);
}

Rgba heart(float x, float y) {
    const float lobes = std::min(circle(x + 0.35f, y + 0.25f, 0.42f), circle(x - 0.35f, y + 0.25f, 0.42f));
    const float tip = polygon(x, y, {{-0.74f, -0.05f}, {0.74f, -0.05f}, {0, 0.8f}});
    const float d = std::min(lobes, tip);
    Rgba c = with({0.55f, 0.05f, 0.08f, 1}, cover(d));
    return over(with({0.95f, 0.2f, 0.25f, 1}, cover(d + 0.1f)), c);
}

// The cross-promotion cards' app icons: a disc in the app's colour with its emblem.
Rgba app_icon(float x, float y, Rgba face, Rgba rim, float emblem, Rgba ink) {
    return over(with(ink, cover(emblem)), badge(x, y, face, rim));
}

Rgba flower(float x, float y) {
    float petals = 1e9f;
    for (int i = 0; i < 6; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 6;
        petals = std::min(petals, circle(x - 0.32f * std::cos(a), y - 0.32f * std::sin(a), 0.2f));
    }
    Rgba c = app_icon(x, y, {0.36f, 0.68f, 0.3f, 1}, {0.15f, 0.35f, 0.12f, 1}, petals, {1, 1, 1, 1});
    return over(with({0.98f, 0.8f, 0.2f, 1}, cover(circle(x, y, 0.17f))), c);
}

Rgba horseshoe(float x, float y) {
    // An arc open at the bottom, with its two heels.
    const float ring = std::abs(circle(x, y + 0.05f, 0.42f)) - 0.11f;
    const float shoe =
        y > 0.2f ? std::min(box(x - 0.36f, y - 0.36f, 0.1f, 0.16f), box(x + 0.36f, y - 0.36f, 0.1f, 0.16f))
                 : ring;
    return app_icon(x, y, {0.72f, 0.22f, 0.18f, 1}, {0.4f, 0.08f, 0.06f, 1}, shoe, {0.98f, 0.95f, 0.9f, 1});
}

Rgba flag(float x, float y) {
    const float pole = box(x + 0.3f, y, 0.05f, 0.55f);
    const float cloth = polygon(x, y, {{-0.25f, -0.55f}, {0.45f, -0.32f}, {-0.25f, -0.08f}});
    return app_icon(x, y, {0.25f, 0.42f, 0.75f, 1}, {0.1f, 0.18f, 0.4f, 1}, std::min(pole, cloth),
                    {0.95f, 0.95f, 1, 1});
}

Rgba barn(float x, float y) {
    const float roof = polygon(x, y, {{-0.55f, -0.1f}, {0, -0.55f}, {0.55f, -0.1f}});
    const float walls = box(x, y - 0.2f, 0.42f, 0.32f);
    Rgba c = app_icon(x, y, {0.58f, 0.4f, 0.22f, 1}, {0.3f, 0.18f, 0.08f, 1}, std::min(roof, walls),
                      {0.86f, 0.24f, 0.18f, 1});
    return over(with({0.98f, 0.95f, 0.9f, 1}, cover(box(x, y - 0.3f, 0.13f, 0.22f))), c);
}

Rgba dot(float x, float y, Rgba face) {
    return with(face, cover(circle(x, y, 0.85f)));
}

// The test adverts' pictures: the native test advert's icon (a horseshoe on a green badge), its
// main image (hills under a sun) and the ad-choices mark.
Rgba testad_icon(float x, float y) {
    Rgba c = badge(x, y, {0.25f, 0.7f, 0.4f, 1}, {0.1f, 0.4f, 0.2f, 1});
    const float ring = std::abs(circle(x, y, 0.42f)) - 0.11f;
    // The ring with its bottom cut away: a horseshoe open to the ground.
    const float shoe = std::max(ring, -box(x, y - 0.55f, 0.2f, 0.4f));
    return over(with({0.92f, 0.92f, 0.95f, 1}, cover(shoe)), c);
}

Rgba testad_image(float x, float y) {
    const float t = (y + 1) / 2;
    Rgba c{0.45f + 0.3f * t, 0.7f + 0.15f * t, 0.95f, 1};
    c = over(with({1, 0.85f, 0.3f, 1}, cover(circle(x - 0.45f, y + 0.45f, 0.22f))), c);
    c = over(with({0.35f, 0.62f, 0.3f, 1}, cover(circle(x + 0.5f, y - 1.3f, 1.1f))), c);
    return over(with({0.25f, 0.5f, 0.22f, 1}, cover(circle(x - 0.6f, y - 1.5f, 1.2f))), c);
}

Rgba adchoices(float x, float y) {
    Rgba c = with({0.2f, 0.6f, 0.95f, 1}, cover(polygon(x, y, {{-0.7f, -0.8f}, {0.8f, 0}, {-0.7f, 0.8f}})));
    const float dot = circle(x + 0.2f, y + 0.32f, 0.1f);
    const float stem = box(x + 0.2f, y - 0.15f, 0.08f, 0.28f);
    return over(with({1, 1, 1, 1}, cover(std::min(dot, stem))), c);
}

}  // namespace

bool Sprites::draw(Atlas& atlas) {
    const std::pair<const char*, Paint> pictures[] = {
        {"coin", coin},
        {"gem", gem},
        {"bolt", bolt},
        {"magnet", magnet},
        {"shield", shield},
        {"star", star},
        {"pause", pause},
        {"soundon", [](float x, float y) { return speaker(x, y, true); }},
        {"soundoff", [](float x, float y) { return speaker(x, y, false); }},
        {"musicon", [](float x, float y) { return note(x, y, true); }},
        {"musicoff", [](float x, float y) { return note(x, y, false); }},
        {"heart", heart},
        {"testad_icon", testad_icon},
        {"testad_image", testad_image},
        {"adchoices", adchoices},
        {"promo_hoofshot", horseshoe},
        {"promo_meadowmatch", flower},
        {"promo_stablerush", horseshoe},
        {"promo_canterquest", flag},
        {"promo_barnbuilder", barn},
        {"promo_dot_on",
         [](float x, float y) {
             return dot(x, y, {1, 1, 1, 1});
         }},
        {"promo_dot_off",
         [](float x, float y) {
             return dot(x, y, {0.55f, 0.58f, 0.64f, 0.9f});
         }},
    };
    for (const auto& [name, paint] : pictures) {
        auto cell = atlas.allocate(kSize, kSize);
        if (!cell) return false;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const float u = (static_cast<float>(x) + 0.5f) / kSize * 2 - 1;
                const float v = (static_cast<float>(y) + 0.5f) / kSize * 2 - 1;
                const Rgba c = paint(u, v);
                auto byte = [](float f) {
                    return static_cast<std::uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255));
                };
                atlas.set(cell->x + x, cell->y + y, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
            }
        cells_.emplace(name, *cell);
    }
    return true;
}

const AtlasCell* Sprites::find(std::string_view name) const {
    auto it = cells_.find(name);
    return it == cells_.end() ? nullptr : &it->second;
}

}  // namespace render
