// Small print stays legible: on a phone-sized screen the dot of an "i" stays apart from its stem,
// from the smallest label the game shows (the native advert's 24-unit advertiser line, under
// 9 pixels tall there) up, wherever the label lands between pixel rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/window/surface.h"
#include "content/shapes.h"
#include "render/canvas.h"
#include "render/drawlist.h"
#include "render/renderer.h"

namespace {

constexpr int kWidth = 844, kHeight = 390;

// The pieces of ink down a column: how many runs of bright pixels, each parted from the next by
// at least one pixel nearly as dark as the backdrop.
int ink_runs(const std::vector<int>& column, int backdrop) {
    int runs = 0;
    bool in_ink = false, parted = true;
    for (int v : column) {
        if (v > backdrop + 60) {
            if (!in_ink && parted) ++runs;
            in_ink = true;
            parted = false;
        } else {
            in_ink = false;
            if (v < backdrop + 30) parted = true;
        }
    }
    return runs;
}

TEST(SmallText, TheDotOfAnIStaysApartFromItsStemOnAPhoneScreen) {
    window::OpenFailure failure;
    std::string why;
    window::SurfaceOptions options;
    options.hidden = true;
    options.shapes = content::shapes();
    options.width = kWidth;
    options.height = kHeight;
    auto surface = window::Surface::open(options, failure, why);
    ASSERT_TRUE(surface) << why;
    auto renderer = render::Renderer::create(content::shapes(), why);
    ASSERT_TRUE(renderer) << why;
    render::OffscreenTarget target(kWidth, kHeight);
    ASSERT_TRUE(target.complete());
    const render::CanvasLayout layout(kWidth, kHeight);
    for (float size : {24.0f, 28.0f, 34.0f, 48.0f, 80.0f}) {
        // A canvas unit is about a third of a pixel here: these steps cross a whole pixel row.
        for (float dy : {0.0f, 0.4f, 0.8f, 1.2f, 1.6f, 2.0f, 2.4f}) {
            render::DrawList list;
            render::UiItem backdrop;  // a panel's dark blue, as the labels are shown on
            backdrop.sprite = "square";
            backdrop.rect = {0, 0, 1920, 1080};
            backdrop.color = {0.1f, 0.12f, 0.2f, 1};
            list.ui.push_back(backdrop);
            render::UiItem label;
            label.kind = render::UiItem::Kind::Text;
            label.text = "i";
            label.font_size = size;
            label.rect = {860, 440 + dy, 200, 200};
            list.ui.push_back(label);
            target.bind();
            renderer->draw(list, kWidth, kHeight);
            const std::vector<std::uint8_t> rgb = target.read_rgb();
            auto lum = [&](int x, int y) {
                const std::uint8_t* p =
                    &rgb[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 3];
                return (p[0] + p[1] + p[2]) / 3;
            };
            const render::ScreenRect r = layout.place(label.rect);
            const int x0 = static_cast<int>(r.x), y0 = static_cast<int>(r.y);
            const int x1 = static_cast<int>(r.x + r.width), y1 = static_cast<int>(r.y + r.height);
            const int backdrop_lum = lum(x0, y0);
            // The stem's column: the one with the most ink.
            int stem = x0, most = -1;
            for (int x = x0; x < x1; ++x) {
                int ink = 0;
                for (int y = y0; y < y1; ++y) ink += lum(x, y);
                if (ink > most) {
                    most = ink;
                    stem = x;
                }
            }
            std::vector<int> column;
            for (int y = y0; y < y1; ++y) column.push_back(lum(stem, y));
            std::string shades;
            for (int v : column) shades += " " + std::to_string(v);
            EXPECT_EQ(ink_runs(column, backdrop_lum), 2)
                << "size " << size << ", " << dy << " units down:" << shades;
        }
    }
}

}  // namespace
