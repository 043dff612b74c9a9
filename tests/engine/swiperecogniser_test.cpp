/*
 * Drives the swipe recogniser with made-up touch samples and checks which gesture, if any, each
 * sample reports. The fixture's helpers build on one another: swipe_at turns an angle into end
 * points for swipe, which sends a Began and an Ended through feed. They share one recogniser,
 * whose state carries over from call to call within a test, so a touch has to be ended or
 * cancelled before another finger can count. Later tests call feed directly to interleave fingers,
 * cancel touches and drag past the minimum length.
 */
#include "engine/swiperecogniser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

using engine::SwipeRecogniser;
using platform::SwipeDirection;
using platform::Touch;
using platform::TouchPhase;

constexpr float kWidth = 1920, kHeight = 1080;  // smallest swipe: 86.4 px

class SwipeRecogniserTest : public ::testing::Test {
protected:
    // An empty result means that this sample reported nothing; a tap is a gesture too, with
    // direction None.
    std::optional<platform::Gesture> feed(int id, TouchPhase phase, float x, float y) {
        return recogniser.feed(Touch{id, phase, x, y});
    }
    // A flick from (x0, y0) to (x1, y1) with no samples between; what the release reported.
    std::optional<platform::Gesture> swipe(float x0, float y0, float x1, float y1, int id = 0) {
        EXPECT_FALSE(feed(id, TouchPhase::Began, x0, y0));
        return feed(id, TouchPhase::Ended, x1, y1);
    }
    // Direction of a swipe of `length` px from the screen centre at `degrees` (y up).
    SwipeDirection swipe_at(float degrees, float length = 300) {
        const float r = degrees * std::numbers::pi_v<float> / 180;
        const float x0 = kWidth / 2, y0 = kHeight / 2;
        const auto g = swipe(x0, y0, x0 + length * std::cos(r), y0 + length * std::sin(r));
        EXPECT_TRUE(g);
        return g ? g->direction : SwipeDirection::Other;
    }

    // Built anew for each test, so a touch left open in one test cannot affect the next.
    SwipeRecogniser recogniser{kWidth, kHeight};
};

TEST_F(SwipeRecogniserTest, EightDirectionsByAngle) {
    const struct {
        float degrees;
        SwipeDirection expected;
    } cases[] = {
        {0, SwipeDirection::Right},    {45, SwipeDirection::UpRight},    {90, SwipeDirection::Up},
        {135, SwipeDirection::UpLeft}, {180, SwipeDirection::Left},      {225, SwipeDirection::DownLeft},
        {270, SwipeDirection::Down},   {315, SwipeDirection::DownRight}, {-90, SwipeDirection::Down},
        {10, SwipeDirection::Right},   {-10, SwipeDirection::Right},     {100, SwipeDirection::Up},
    };
    // Each direction covers about 45 degrees around its centre, so 10 and -10 both still count as
    // Right. -90 and 270 are the same angle and must agree.
    for (const auto& c : cases) EXPECT_EQ(swipe_at(c.degrees), c.expected) << c.degrees << " degrees";
}

TEST_F(SwipeRecogniserTest, GestureCarriesStartAndEndOfTheTouch) {
    const auto g = swipe(100, 200, 900, 250);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->direction, SwipeDirection::Right);
    EXPECT_EQ(g->start_x, 100);
    EXPECT_EQ(g->start_y, 200);
    EXPECT_EQ(g->end_x, 900);
    EXPECT_EQ(g->end_y, 250);
}

TEST_F(SwipeRecogniserTest, ShortTouchesAreTaps) {
    // The length is the straight-line distance: (60, 60) is about 84.9 px, under 86.4, although
    // its sides add up to 120. (0, -86) falls just short along one axis.
    for (const auto& [dx, dy] : {std::pair{0.0f, 0.0f}, {5.0f, -3.0f}, {60.0f, 60.0f}, {0.0f, -86.0f}}) {
        const auto g = swipe(500, 500, 500 + dx, 500 + dy);
        ASSERT_TRUE(g) << dx << "," << dy;
        EXPECT_EQ(g->direction, SwipeDirection::None) << dx << "," << dy;
        EXPECT_EQ(g->end_x, 500 + dx);
    }
}

TEST_F(SwipeRecogniserTest, MinimumLengthIsInclusiveAndScalesWithTheSmallerSide) {
    EXPECT_FLOAT_EQ(recogniser.min_length(), 86.4f);
    const float min = recogniser.min_length();
    EXPECT_EQ(swipe(0, 0, min, 0)->direction, SwipeDirection::Right);
    // The largest float below the minimum is already a tap. Starting at 0 keeps the length free of
    // rounding from adding and subtracting an offset.
    EXPECT_EQ(swipe(0, 0, std::nextafter(min, 0.0f), 0)->direction, SwipeDirection::None);

    // The same 60 px flick: a tap on a large screen, a swipe on a small one, whichever way up.
    EXPECT_EQ(swipe(0, 0, 0, 60)->direction, SwipeDirection::None);
    // The minimum is 8% of the smaller side: 0.08 * 480 = 38.4, so 60 px is now enough. Swapping
    // width and height leaves it unchanged, and the last call, 1080 by 1920, brings back 86.4.
    recogniser.set_screen(480, 640);
    EXPECT_FLOAT_EQ(recogniser.min_length(), 38.4f);
    EXPECT_EQ(swipe(0, 0, 0, 60)->direction, SwipeDirection::Up);
    recogniser.set_screen(640, 480);
    EXPECT_EQ(swipe(0, 0, 0, 60)->direction, SwipeDirection::Up);
    recogniser.set_screen(kHeight, kWidth);
    EXPECT_EQ(swipe(0, 0, 0, 60)->direction, SwipeDirection::None);
}

TEST_F(SwipeRecogniserTest, BoundaryAnglesBelongToTheAxis) {
    const struct {
        float boundary;
        // At a boundary the horizontal or vertical direction wins over the diagonal, whichever
        // side it lies on: 22.5 is Right, the direction below it, while 67.5 is Up, the direction
        // above it.
        SwipeDirection below, at, above;
    } cases[] = {
        {22.5f, SwipeDirection::Right, SwipeDirection::Right, SwipeDirection::UpRight},
        {67.5f, SwipeDirection::UpRight, SwipeDirection::Up, SwipeDirection::Up},
        {112.5f, SwipeDirection::Up, SwipeDirection::Up, SwipeDirection::UpLeft},
        {157.5f, SwipeDirection::UpLeft, SwipeDirection::Left, SwipeDirection::Left},
        {202.5f, SwipeDirection::Left, SwipeDirection::Left, SwipeDirection::DownLeft},
        {247.5f, SwipeDirection::DownLeft, SwipeDirection::Down, SwipeDirection::Down},
        {292.5f, SwipeDirection::Down, SwipeDirection::Down, SwipeDirection::DownRight},
        {337.5f, SwipeDirection::DownRight, SwipeDirection::Right, SwipeDirection::Right},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SwipeRecogniser::direction_at(c.boundary), c.at) << c.boundary;
        // One full turn less must give the same answer, as in 22.5 - 360 = -337.5. These half
        // degrees are exact in float, so the boundary itself is tested.
        EXPECT_EQ(SwipeRecogniser::direction_at(c.boundary - 360), c.at) << c.boundary;
        // Either side of the boundary, by the angle of an actual swipe.
        EXPECT_EQ(swipe_at(c.boundary - 0.05f), c.below) << c.boundary;
        // The 0.05 degree margin keeps rounding in the sine and cosine from moving the swipe
        // across the boundary.
        EXPECT_EQ(swipe_at(c.boundary + 0.05f), c.above) << c.boundary;
    }
    EXPECT_EQ(SwipeRecogniser::direction_at(360), SwipeDirection::Right);
    // Adding 360 to this tiny negative angle rounds to exactly 360 in float, so a wrapped angle
    // can land on the upper end and must still be Right.
    EXPECT_EQ(SwipeRecogniser::direction_at(-1e-9f), SwipeDirection::Right);
    EXPECT_EQ(SwipeRecogniser::direction_at(std::nanf("")), SwipeDirection::None);
}

TEST_F(SwipeRecogniserTest, OnlyTheFirstFingerIsFollowed) {
    EXPECT_FALSE(feed(0, TouchPhase::Began, 100, 100));
    EXPECT_FALSE(feed(1, TouchPhase::Began, 800, 800));
    // 700 px would be a swipe for the followed finger, but finger 1 began second and reports
    // nothing.
    EXPECT_FALSE(feed(1, TouchPhase::Moved, 100, 800));
    EXPECT_FALSE(feed(1, TouchPhase::Ended, 100, 800));
    // 50 px is below the minimum, so finger 0 has not swiped yet and its release can still report.
    EXPECT_FALSE(feed(0, TouchPhase::Moved, 100, 150));
    const auto g = feed(0, TouchPhase::Ended, 100, 400);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->direction, SwipeDirection::Up);
    EXPECT_EQ(g->start_y, 100);
    // A finger that began while another was followed stays ignored to its end.
    EXPECT_FALSE(feed(1, TouchPhase::Ended, 100, 800));

    // The mouse is just another touch, and the first one wins here too.
    EXPECT_FALSE(feed(-1, TouchPhase::Began, 500, 500));
    EXPECT_FALSE(feed(0, TouchPhase::Began, 100, 100));
    EXPECT_FALSE(feed(0, TouchPhase::Ended, 900, 100));
    EXPECT_EQ(feed(-1, TouchPhase::Ended, 100, 500)->direction, SwipeDirection::Left);
}

TEST_F(SwipeRecogniserTest, CancelledTouchReportsNothingAndFreesTheRecogniser) {
    EXPECT_FALSE(feed(0, TouchPhase::Began, 100, 100));
    EXPECT_FALSE(feed(1, TouchPhase::Began, 500, 500));
    EXPECT_FALSE(feed(0, TouchPhase::Moved, 150, 100));
    // The touch is 500 px from its start here, long enough for a swipe, yet cancelling reports
    // nothing.
    EXPECT_FALSE(feed(0, TouchPhase::Canceled, 600, 100));
    EXPECT_FALSE(feed(0, TouchPhase::Ended, 600, 100));
    // Finger 1 began while finger 0 was followed and is not taken up when that touch is cancelled.
    // Only a new Began starts a touch, as finger 2 does next.
    EXPECT_FALSE(feed(1, TouchPhase::Ended, 500, 100));
    EXPECT_EQ(swipe(500, 500, 500, 100, 2)->direction, SwipeDirection::Down);
}

TEST_F(SwipeRecogniserTest, EndWithoutBeginIsIgnoredAndRepeatedBeginRestarts) {
    EXPECT_FALSE(feed(0, TouchPhase::Ended, 900, 100));
    EXPECT_FALSE(feed(0, TouchPhase::Began, 100, 100));
    // A second Began for the same finger replaces the start point. Measured from (900, 100) the
    // release is straight Up; from the old start at (100, 100) it would be UpRight.
    EXPECT_FALSE(feed(0, TouchPhase::Began, 900, 100));
    const auto g = feed(0, TouchPhase::Ended, 900, 900);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->start_x, 900);
    EXPECT_EQ(g->direction, SwipeDirection::Up);
}

TEST_F(SwipeRecogniserTest, DragEndsTheSwipeTheMomentItIsLongEnough) {
    // The finger stays down: the swipe is reported by the sample that reaches the threshold, with
    // the direction of the drag so far, and the rest of that touch is ignored.
    const float min = recogniser.min_length();
    EXPECT_FALSE(feed(0, TouchPhase::Began, 500, 500));
    EXPECT_FALSE(feed(0, TouchPhase::Moved, 500, 500 + min / 2));
    // Half the minimum, 43.2 px, is not enough, and a Stationary sample at the same place does not
    // change that.
    EXPECT_FALSE(feed(0, TouchPhase::Stationary, 500, 500 + min / 2));
    const auto g = feed(0, TouchPhase::Moved, 500, 500 + min);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->direction, SwipeDirection::Up);
    EXPECT_EQ(g->start_y, 500);
    EXPECT_EQ(g->end_y, 500 + min);
    EXPECT_FALSE(feed(0, TouchPhase::Moved, 1500, 500));
    EXPECT_FALSE(feed(1, TouchPhase::Began, 100, 100));  // still following the first finger
    EXPECT_FALSE(feed(1, TouchPhase::Ended, 900, 100));
    // The release reports nothing either, so one touch gives one gesture, but it is still needed
    // to free the recogniser.
    EXPECT_FALSE(feed(0, TouchPhase::Ended, 1500, 500));
    // Freed at the release: the next touch counts.
    EXPECT_EQ(swipe(500, 500, 100, 500)->direction, SwipeDirection::Left);
}

TEST_F(SwipeRecogniserTest, WhatEndsASpentOrShortDrag) {
    const struct {
        const char* what;
        float mid_x;              // the drag goes here, then back to the start
        TouchPhase end;           // how the touch ends, back where it began
        bool reports_at_release;  // a tap at the end
    } cases[] = {
        {"short drag, released", 40, TouchPhase::Ended, true},
        {"short drag, cancelled", 40, TouchPhase::Canceled, false},
        {"swipe already reported, released", 400, TouchPhase::Ended, false},
        {"swipe already reported, cancelled", 400, TouchPhase::Canceled, false},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(feed(0, TouchPhase::Began, 500, 500)) << c.what;
        // 40 px stays under 86.4 and 400 px passes it, so only the second pair of cases reports
        // during the drag.
        const bool long_enough = c.mid_x >= recogniser.min_length();
        EXPECT_EQ(feed(0, TouchPhase::Moved, 500 + c.mid_x, 500).has_value(), long_enough) << c.what;
        // Back at the start, a short drag has zero length and can still end as a tap, while a
        // reported one must not add a second gesture.
        EXPECT_FALSE(feed(0, TouchPhase::Moved, 500, 500)) << c.what;
        const auto end = feed(0, c.end, 500, 500);
        EXPECT_EQ(end.has_value(), c.reports_at_release) << c.what;
        if (end) {
            EXPECT_EQ(end->direction, SwipeDirection::None) << c.what;
        }
        // Whichever way the touch ended, the same finger must be able to start a new swipe at
        // once.
        EXPECT_EQ(swipe(500, 500, 500, 100)->direction, SwipeDirection::Down) << c.what << ": freed";
    }
}

}  // namespace
