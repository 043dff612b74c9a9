#include "sdk/overlay.h"

#include <cmath>

#include "sdk/standins.h"

namespace sdk {

namespace {

using platform::AdPosition;
using platform::Rect;
using platform::Vec3;

// Canvas units per density-independent pixel of an advert's size.
constexpr float kUnitsPerDp = 1.0f;  // as on a large tablet: the banner keeps clear of the menus
// Replaces the size's own height for adaptive banners.
constexpr float kAdaptiveHeightDp = 50;

const Vec3 kInk{0.12f, 0.12f, 0.14f};
const Vec3 kPaper{0.10f, 0.12f, 0.20f};  // the card under white text
const Vec3 kAccent{0.10f, 0.45f, 0.85f};
const Vec3 kTestAdGreen{0.20f, 0.62f, 0.35f};

// Places a banner flush with its edge or corner. A 320 x 50 banner at Bottom gets x = (1920 - 320)
// / 2 = 800 and y = 1080 - 50 = 1030. At full width left, centre and right are all 0, so only the
// vertical part of the position matters.
Rect anchored(const MobileAds::Banner& b) {
    const float w =
        b.size.width == platform::AdSize::kFullWidth ? 1920 : static_cast<float>(b.size.width) * kUnitsPerDp;
    const float h = (b.size.adaptive ? kAdaptiveHeightDp : static_cast<float>(b.size.height)) * kUnitsPerDp;
    const float left = 0, centre = (1920 - w) / 2, right = 1920 - w;
    const float top = 0, middle = (1080 - h) / 2, bottom = 1080 - h;
    switch (b.position) {
        case AdPosition::Top:
            return {centre, top, w, h};
        case AdPosition::Bottom:
            return {centre, bottom, w, h};
        case AdPosition::TopLeft:
            return {left, top, w, h};
        case AdPosition::TopRight:
            return {right, top, w, h};
        case AdPosition::BottomLeft:
            return {left, bottom, w, h};
        case AdPosition::BottomRight:
            return {right, bottom, w, h};
        case AdPosition::Center:
            break;
    }
    return {centre, middle, w, h};
}

// The same position as a fraction of the screen, for backends whose screen is not 1920 x 1080. Its
// cases must agree with those of anchored(), or a banner would be laid out at one edge and kept to
// another.
platform::Vec2 edge(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return {0.5f, 0};
        case AdPosition::Bottom:
            return {0.5f, 1};
        case AdPosition::TopLeft:
            return {0, 0};
        case AdPosition::TopRight:
            return {1, 0};
        case AdPosition::BottomLeft:
            return {0, 1};
        case AdPosition::BottomRight:
            return {1, 1};
        case AdPosition::Center:
            break;
    }
    return {0.5f, 0.5f};
}

void banner(Overlay& o, const MobileAds::Banner& b) {
    const Rect r = anchored(b);
    o.items.push_back({r, kTestAdGreen, 1, "", 0, {}, edge(b.position)});
    // Inset by 8 units on each side, so the green item behind shows as a frame. The text takes 45%
    // of the banner's height, 22.5 for a height of 50, and stops growing at 36, from a height of
    // 80 up.
    o.items.push_back({{r.x + 8, r.y + 8, r.width - 16, r.height - 16},
                       kPaper,
                       1,
                       "Test banner: nicely done!",
                       std::min(36.0f, r.height * 0.45f),
                       {},
                       edge(b.position)});
}

void full_screen(Overlay& o, MobileAds& ads, const MobileAds::Showing& s) {
    o.blocks_input = true;
    // The dimmed backdrop has no press of its own; blocks_input is what keeps presses on it from
    // reaching the game.
    o.items.push_back({{0, 0, 1920, 1080}, kInk, 0.92f, "", 0, {}});
    o.items.push_back({{360, 140, 1200, 800}, kPaper, 1, "", 0, {}});
    o.items.push_back({{360, 140, 1200, 120}, kTestAdGreen, 1, "Test Ad", 64, {}});
    const char* what = s.format == AdFormat::AppOpen ? "An app-open test advert: welcome back."
                       : s.rewarded                  ? "A rewarded test video."
                                                     : "An interstitial test advert.";
    // Alpha 0 draws the text alone, leaving the card behind it visible.
    o.items.push_back({{420, 330, 1080, 80}, kInk, 0, what, 44, {}});
    if (s.rewarded) {
        const double left = MobileAds::kRewardedSeconds - s.seconds;
        // Rounded up, so 4.2 s left reads as 5 and the last fraction as 1; \"0 s\" never shows,
        // because at zero the line changes to the earned text.
        const std::string line = left > 0
                                     ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s"
                                     : "Reward earned: close the advert to collect it";
        o.items.push_back({{420, 460, 1080, 80}, kAccent, 0, line, 48, {}});
        // Capped at 1 so the bar stays within its 1000-unit track when the advert is left open;
        // halfway through, it is 500 wide.
        const float done = static_cast<float>(std::min(1.0, s.seconds / MobileAds::kRewardedSeconds));
        o.items.push_back({{460, 580, 1000, 24}, {0.8f, 0.8f, 0.8f}, 1, "", 0, {}});
        o.items.push_back({{460, 580, 1000 * done, 24}, kAccent, 1, "", 0, {}});
    }
    // Thumb-sized on a phone: 130 units are 44 px on a 390 px high screen with a home bar.
    o.items.push_back({{760, 750, 400, 130}, kAccent, 1, "Learn more", 44, [&ads] { ads.click(); }});
    // Offered from the first moment, before a reward is earned too; what closing then means is
    // left to close_button().
    o.items.push_back({{1420, 150, 130, 130}, kInk, 1, "X", 48, [&ads] { ads.close_button(); }});
}

void consent_form(Overlay& o, ConsentSdk& consent) {
    o.blocks_input = true;
    o.items.push_back({{0, 0, 1920, 1080}, kInk, 0.7f, "", 0, {}});
    o.items.push_back({{460, 220, 1000, 640}, kPaper, 1, "", 0, {}});
    o.items.push_back({{500, 250, 800, 90}, kInk, 0, "Hoofshot asks for your consent", 52, {}});
    o.items.push_back({{500, 370, 920, 70}, kInk, 0, "to use your data for the adverts it shows.", 38, {}});
    o.items.push_back({{500, 440, 920, 70}, kInk, 0, "You can play either way.", 38, {}});
    // Both answers make the same call, so the choice itself is not passed on; only the X differs,
    // dismissing the form.
    o.items.push_back({{520, 630, 420, 130}, kAccent, 1, "Consent", 46, [&consent] { consent.answer(); }});
    o.items.push_back({{980, 630, 420, 130}, {0.55f, 0.55f, 0.58f}, 1, "Do not consent", 46, [&consent] {
                           consent.answer();
                       }});
    o.items.push_back({{1320, 230, 130, 130}, kInk, 1, "X", 40, [&consent] { consent.dismiss(); }});
}

}  // namespace

// Banners that are still loading or hidden add nothing. The order of these steps is the stacking
// order: a consent form put up during an advert covers it and gets presses first.
Overlay overlay(StandIns& sdks) {
    Overlay o;
    for (const auto& b : sdks.ads.banners())
        if (b.loaded && !b.hidden) banner(o, b);
    if (auto s = sdks.ads.showing()) full_screen(o, sdks.ads, *s);
    if (sdks.consent.form_showing()) consent_form(o, sdks.consent);
    return o;
}

// Items without a press are passed over and do not end the search. At most one button runs; with
// none hit, the result tells whether the press is swallowed or goes on to the game.
bool Overlay::press(const std::function<bool(const Rect&, platform::Vec2)>& under) const {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->press && under(it->rect, it->keep_to)) {
            it->press();
            return true;
        }
    return blocks_input;
}

// Left and top edges belong to a rect, right and bottom do not, so touching buttons never share a
// point: the advert's X, 130 wide from 1420, takes x = 1420 but not 1550.
bool Overlay::press(float x, float y) const {
    return press([x, y](const Rect& r, platform::Vec2) {
        return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    });
}

}  // namespace sdk
