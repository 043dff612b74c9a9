// Rectangles placed in their parents, the canvas scaler, rows, sprite sizes and scroll views,
// through a live world: what the widgets' canvas rectangles read after a frame.

#include "engine/uilayout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "render/canvas.h"

namespace {

using platform::Rect;
using platform::RectTransform;
using platform::SceneObject;
using platform::TouchPhase;

class Layout : public testing::Test {
protected:
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{{}, prefs, log};

    SceneObject& rect(const char* name, SceneObject* parent, platform::Vec2 pos, platform::Vec2 size,
                      platform::Vec2 anchor = {}, platform::Vec2 pivot = {}) {
        SceneObject& o = world.create(name, parent);
        auto& r = o.add<RectTransform>();
        r.position = pos;
        r.size = size;
        r.anchor = anchor;
        r.pivot = pivot;
        return o;
    }
    void frame() { world.frame(1.0 / 60); }
    // The window's mouse arrives as touch -1. Canvas y grows down, touches' y up.
    void touch(TouchPhase phase, float x, float y) {
        world.input_state().queue_touch({-1, phase, x, 1080 - y});
        frame();
    }
};

void expect_rect(const Rect& r, Rect want) {
    EXPECT_FLOAT_EQ(r.x, want.x);
    EXPECT_FLOAT_EQ(r.y, want.y);
    EXPECT_FLOAT_EQ(r.width, want.width);
    EXPECT_FLOAT_EQ(r.height, want.height);
}

TEST_F(Layout, ARectangleSitsInItsParentsAndScalesWithTheCanvasScaler) {
    struct Case {
        float reference_width;  // 0: no scaler
        Rect child;
    };
    // Parent at (100, 50) sized 400 x 200; child centred on the parent's centre, 10 to the right.
    for (const Case& c : {Case{0, {260, 130, 100, 40}}, Case{960, {520, 260, 200, 80}}}) {
        SceneObject& canvas = world.create("canvas");
        if (c.reference_width > 0)
            canvas.add<platform::CanvasScaler>().reference_resolution = {c.reference_width, 540};
        SceneObject& parent = rect("parent", &canvas, {100, 50}, {400, 200});
        SceneObject& kid = rect("kid", &parent, {10, 0}, {100, 40}, {0.5f, 0.5f}, {0.5f, 0.5f});
        auto& image = kid.add<platform::Image>();
        auto& fixed = world.create("fixed", &parent).add<platform::Text>();
        fixed.rect = {1, 2, 3, 4};
        SceneObject& filler = rect("filler", &parent, {}, {-20, 0});
        filler.get<RectTransform>()->fill = {1, 0.5f};
        auto& filled = filler.add<platform::Image>();
        frame();
        expect_rect(image.rect, c.child);
        expect_rect(fixed.rect, {1, 2, 3, 4});  // no RectTransform: left as given
        const float k = c.reference_width > 0 ? 2 : 1;
        expect_rect(filled.rect, {100 * k, 50 * k, 380 * k, 100 * k});
        world.destroy(canvas);
        frame();
    }
}

TEST_F(Layout, ARowCentresItsChildrenAndSpritesGiveImagesTheirSize) {
    static const platform::Sprite dot{"dot", {20, 12}};
    SceneObject& row = rect("row", nullptr, {500, 100}, {200, 40});
    row.add<platform::HorizontalLayout>().spacing = 10;
    std::vector<platform::Image*> dots;
    for (int i = 0; i < 3; ++i) {
        auto& img = rect("dot", &row, {}, {1, 1}).add<platform::Image>();
        img.set_sprite(&dot);
        img.set_native_size();
        dots.push_back(&img);
    }
    frame();
    EXPECT_EQ(dots[0]->sprite, "dot");
    // 3 × 20 + 2 × 10 = 80 wide, centred on the row's centre x 600.
    expect_rect(dots[0]->rect, {560, 114, 20, 12});
    expect_rect(dots[2]->rect, {620, 114, 20, 12});
}

TEST_F(Layout, AScrollViewDragsItsContentOnceThePressHasMovedTenUnits) {
    SceneObject& view = rect("view", nullptr, {100, 100}, {800, 400});
    SceneObject& content = rect("content", &view, {0, 0}, {300, 300});
    auto& card = rect("card", &content, {0, 0}, {50, 50}).add<platform::Image>();
    auto& scroll = view.add<platform::ScrollRect>();
    scroll.content = content.get<RectTransform>();
    std::vector<std::string> told;
    scroll.on_begin_drag([&] { told.push_back("begin"); });
    scroll.on_end_drag([&] { told.push_back("end"); });
    auto x = [&] { return content.get<RectTransform>()->position.x; };

    touch(TouchPhase::Began, 500, 300);
    touch(TouchPhase::Moved, 494, 300);  // a tap's wobble
    EXPECT_FALSE(scroll.dragging());
    EXPECT_EQ(x(), 0);
    touch(TouchPhase::Moved, 470, 300);
    EXPECT_TRUE(scroll.dragging());
    EXPECT_EQ(x(), -30);  // the whole way from the press
    touch(TouchPhase::Ended, 440, 330);
    EXPECT_EQ(x(), -60);
    EXPECT_EQ(content.get<RectTransform>()->position.y, 0);  // horizontal only
    EXPECT_EQ(told, (std::vector<std::string>{"begin", "end"}));
    EXPECT_TRUE(card.clipped);
    expect_rect(card.clip, {100, 100, 800, 400});

    // A press outside the view, or one taken by a view on top of it, drags nothing.
    SceneObject& top = rect("top", nullptr, {100, 100}, {200, 400});
    top.add<platform::ScrollRect>().content = top.get<RectTransform>();
    for (float at : {50.0f, 150.0f}) {
        touch(TouchPhase::Began, at, 300);
        touch(TouchPhase::Moved, at + 100, 300);
        touch(TouchPhase::Ended, at + 100, 300);
        EXPECT_EQ(x(), -60) << at;
    }
}

TEST_F(Layout, AViewSwitchedOffWhileDraggedLetsGo) {
    SceneObject& view = rect("view", nullptr, {0, 0}, {800, 400});
    auto& scroll = view.add<platform::ScrollRect>();
    scroll.content = rect("content", &view, {}, {100, 100}).get<RectTransform>();
    int ended = 0;
    scroll.on_end_drag([&] { ++ended; });
    touch(TouchPhase::Began, 100, 100);
    touch(TouchPhase::Moved, 200, 100);
    view.set_active(false);
    frame();
    EXPECT_FALSE(scroll.dragging());
    EXPECT_EQ(ended, 1);
}

// On a 19.5:9 phone the scaler's match weighs the width against the height on a log scale; a
// rectangle laid out from the screen's right edge reaches it whatever the match, and a panel that
// fits stays whole in the middle at the size the screen's height allows.
TEST(PhoneLayout, TheScalerMatchesByItsFactorAndAFittedPanelStaysWholeInTheMiddle) {
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::WorldConfig config;
    config.screen_width = 844;
    config.screen_height = 390;
    engine::World world{config, prefs, log};
    const render::CanvasLayout screen(844, 390);
    const float by_width = 844.0f / 1920, by_height = 390.0f / 1080;
    for (float match : {0.0f, 0.5f, 1.0f}) {
        SceneObject& canvas = world.create("canvas");
        auto& scaler = canvas.add<platform::CanvasScaler>();
        scaler.match = match;
        const float pixels = std::exp((1 - match) * std::log(by_width) + match * std::log(by_height));
        SceneObject& corner = world.create("corner", &canvas);
        auto& c = corner.add<RectTransform>();
        c.anchor = c.pivot = {1, 0};
        c.size = {100, 100};
        SceneObject& panel = world.create("panel", &canvas);
        auto& p = panel.add<RectTransform>();
        p.anchor = p.pivot = {0.5f, 0.5f};
        p.size = {1920, 1080};
        p.fit = true;
        SceneObject& badge = world.create("badge", &panel);
        auto& b = badge.add<RectTransform>();
        b.anchor = b.pivot = {1, 1};
        b.size = {100, 100};
        world.frame(1.0 / 60);

        const render::ScreenRect at = screen.place(c.canvas_rect());
        EXPECT_NEAR(at.x + at.width, 844, 1e-3) << match;
        EXPECT_NEAR(at.y, 0, 1e-3) << match;
        EXPECT_NEAR(at.width, 100 * pixels, 1e-3) << match;
        // The panel's bottom-right corner: at the screen's bottom, as far in as the panel's width.
        const render::ScreenRect inner = screen.place(b.canvas_rect());
        EXPECT_NEAR(inner.x + inner.width, (844 + 1920 * by_height) / 2, 1e-3) << match;
        EXPECT_NEAR(inner.y + inner.height, 390, 1e-3) << match;
        EXPECT_NEAR(inner.width, 100 * by_height, 1e-3) << match;
        world.destroy(canvas);
        world.frame(1.0 / 60);
    }
}

}  // namespace
