// The carousel's rules on a small strip of its own: which entries become cards, the strict loop
// test, the clamped glide with its snap, and navigation that cannot point past the cards.

#include "promo/scrolrectsnaploop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "promo/crosspromoitem.h"

namespace {

using platform::RectTransform;
using platform::SceneObject;

// The loop is given only this template's address, so it lives at namespace scope and outlasts
// every scene.
const platform::Template kCard{"card", [](SceneObject& root) {
                                   auto& r = root.add<RectTransform>();
                                   r.anchor = r.pivot = {0.5f, 0.5f};
                                   root.add<CrossPromoItem>();
                               }};

// Builds a catalogue of `apps` other apps plus this app's own entry, which is marked for children
// so that only its package name can keep it out of a children's strip. Even-numbered apps are
// marked too: four apps give App0 and App2.
CrossPromotionDataBase catalogue(int apps, bool child_only = false) {
    CrossPromotionDataBase c;
    c.currentAppPackageName = "com.us";
    c.ChildApp = child_only;
    c.AppList.push_back({"Us", "com.us", nullptr, true});
    for (int i = 0; i < apps; ++i)
        c.AppList.push_back({"App" + std::to_string(i), "com.app" + std::to_string(i), nullptr, i % 2 == 0});
    return c;
}

class Carousel : public testing::Test {
protected:
    // Declared before the world, which is constructed from both and so must be destroyed before
    // them.
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{{}, prefs, log};
    ScrolRectSnapLoop* loop = nullptr;

    // A strip of cards `width` wide centred in a full-screen view.
    void build(const CrossPromotionDataBase& data, float width) {
        // `width` is captured by copy because the world keeps this callback after build returns.
        // The catalogue is captured by reference and its address is handed to the loop, so each
        // test holds it in a local that outlives its frames.
        world.register_scene("strip", [&, width](platform::Runtime& rt) {
            SceneObject& view = rt.scene().create("view");
            view.add<RectTransform>().size = {1920, 1080};
            auto make = [&](const char* name, platform::Vec2 size) -> RectTransform& {
                auto& r = rt.scene().create(name, &view).add<RectTransform>();
                r.anchor = r.pivot = {0.5f, 0.5f};
                r.size = size;
                return r;
            };
            RectTransform& strip = make("strip", {width, 300});
            RectTransform& centre = make("centre", {2, 2});
            loop = &rt.scene().create("carousel").add<ScrolRectSnapLoop>();
            loop->CrossPromoData = &data;
            loop->AdItem = &kCard;
            loop->Panel = &strip;
            loop->centre = &centre;
        });
        // Runs the callback above, so `loop` points at the new carousel once build returns; a
        // pointer from an earlier build is stale.
        world.load_now("strip");
    }
    void frame(double dt = 1.0 / 60) { world.frame(dt); }
    // Card positions in Page order, not sorted from left to right.
    std::vector<float> cards() const {
        std::vector<float> xs;
        for (auto* r : loop->Page) xs.push_back(r->position.x);
        return xs;
    }
};

TEST_F(Carousel, AChildrensCatalogueShowsOnlyItsChildrensAppsAndNeverThisOne) {
    const auto data = catalogue(4, true);
    build(data, 400);
    ASSERT_EQ(loop->Page.size(), 2u);
    EXPECT_EQ(loop->Page[1]->object().get<CrossPromoItem>()->AppPackage, "com.app2");
    EXPECT_EQ(loop->pageDistance, 405);
}

TEST_F(Carousel, ACardExactlyAtTheLoopDistanceStaysWhereItIs) {
    // 445 + 5 = 450 apart: the third card sits at exactly 900, the fourth beyond it.
    const auto data = catalogue(4);
    build(data, 445);
    frame();
    // Laid out in a row the fourth card would be at 1350; being past 900 it moves back by the
    // whole strip, 4 * 450 = 1800, to -450.
    EXPECT_EQ(cards(), (std::vector<float>{0, 450, 900, -450}));
    EXPECT_EQ(loop->loopValue, 900);
}

TEST_F(Carousel, TheGlideFactorIsFrameTimeClampedToOneAndSnapsWithinFiveUnits) {
    const auto data = catalogue(3);
    build(data, 400);
    frame();
    loop->GotoBtn(1);  // target x = -405
    // A quarter of the way from 0 to -405 is -101.25.
    frame(0.25);
    EXPECT_FLOAT_EQ(loop->Panel->position.x, -101.25f);
    frame(3);  // a long frame is not an overshoot
    EXPECT_FLOAT_EQ(loop->Panel->position.x, -405);
    loop->GotoBtn(0);
    // A factor of 0.001 alone would leave the strip near -4.895, so reaching exactly 0 proves the
    // snap.
    loop->Panel->position.x = -4.9f;
    frame(0.001);
    EXPECT_EQ(loop->Panel->position.x, 0);
    EXPECT_EQ(prefs.get_int("START"), 0);
}

TEST_F(Carousel, AnyStoredStartOnlyOffsetsTheStripsFirstPosition) {
    const auto data = catalogue(3);
    // Times 405, the first three values overflow 32 bits, and the minimum cannot even be negated
    // there, hence the double in the expected position.
    for (const std::int32_t start : {std::numeric_limits<std::int32_t>::max(), 6'224'591,
                                     std::numeric_limits<std::int32_t>::min(), -1}) {
        SCOPED_TRACE(start);
        prefs.set_int("START", start);
        build(data, 400);
        // Checked before any frame, so the offset must already be applied by the load.
        EXPECT_FLOAT_EQ(loop->Panel->position.x, static_cast<float>(-static_cast<double>(start) * 405));
        frame();
        EXPECT_GE(loop->minButtonNum, 0);  // the nearest card is one of the three
        EXPECT_LT(loop->minButtonNum, 3);
    }
}

TEST_F(Carousel, NavigationNeverPointsPastTheCards) {
    const auto data = catalogue(3);
    build(data, 400);
    // With three cards the valid indices are 0 to 2, so both calls must leave the strip resting on
    // card 0.
    loop->GotoBtn(7);
    loop->GotoBtn(-1);
    frame();
    EXPECT_EQ(loop->minButtonNum, 0);
    EXPECT_TRUE(loop->TargetNearestBtn);

    // Only this app's own entry is listed, which yields no cards at all.
    const auto none = catalogue(0);
    ScrolRectSnapLoop* first = loop;
    build(none, 400);
    ASSERT_NE(loop, first);
    loop->Next();
    loop->Pre();
    frame();
    EXPECT_TRUE(loop->Page.empty());
}

}  // namespace
