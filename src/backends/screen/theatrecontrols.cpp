/*
 * Draws the replay's badge and controls and turns presses on them into words for the theatre. One
 * table supplies the rects for both, so a control moved there moves on screen and under the
 * pointer together. Pause and speed are read from the theatre on every draw; nothing is remembered
 * here.
 */
#include "backends/screen/theatrecontrols.h"

#include <array>
#include <string_view>

namespace screen {

namespace {

struct Control {
    std::string_view word;
    std::string_view label;
    platform::Rect rect;  // canvas units, along the foot of the picture, clear of the run's own HUD
};

// The word is what the theatre is sent and what lit compares, so a change to it must be made in
// all these places; the label is only shown. The rects leave gaps of 20 units, as from 780 to 800
// after pause, so a press matches one control at most.
constexpr std::array<Control, 5> kControls{{
    {"pause", "PAUSE", {560, 960, 220, 84}},
    {"x1", "x1", {800, 960, 120, 84}},
    {"x2", "x2", {940, 960, 120, 84}},
    {"x4", "x4", {1080, 960, 120, 84}},
    {"back", "BACK", {1220, 960, 220, 84}},
}};

constexpr platform::Rect kBadge{40, 960, 260, 84};

// Pause and speed are tested apart, so both can be lit at once; "back" never is.
bool lit(const engine::Theatre& t, std::string_view word) {
    return (word == "pause" && t.paused()) || (word == "x1" && t.speed() == 1) ||
           (word == "x2" && t.speed() == 2) || (word == "x4" && t.speed() == 4);
}

void add_text(render::DrawList& list, const platform::Rect& r, std::string_view text, float size) {
    render::UiItem label;
    label.kind = render::UiItem::Kind::Text;
    label.rect = r;
    label.text = text;
    label.font_size = size;
    list.ui.push_back(label);
}

}  // namespace

void add_theatre_controls(const engine::Theatre& theatre, render::DrawList& list) {
    render::UiItem badge;
    badge.kind = render::UiItem::Kind::Image;
    badge.rect = kBadge;
    badge.color = {0.78f, 0.12f, 0.1f, 0.9f};
    list.ui.push_back(badge);
    add_text(list, kBadge, "REPLAY", 44);
    for (const Control& c : kControls) {
        render::UiItem back;
        back.kind = render::UiItem::Kind::Button;
        back.rect = c.rect;
        // The speed playing now and a held pause look pressed.
        if (lit(theatre, c.word)) back.look = render::WidgetLook::Pressed;
        list.ui.push_back(back);
        // Only the label turns to "PLAY" while paused; the word sent stays "pause".
        add_text(list, c.rect, c.word == "pause" && theatre.paused() ? "PLAY" : c.label, 36);
    }
}

bool press_theatre(engine::Theatre& theatre, const render::CanvasLayout& layout, float x, float y) {
    for (const Control& c : kControls)
        if (layout.place(c.rect).contains(x, y)) {
            theatre.press(c.word);
            return true;
        }
    // Reached for the gaps between controls and for the badge, which is not in the table.
    return false;
}

}  // namespace screen
