/*
 * Writes the game's own sections of a dump as JSON and ties each scene name to the function that
 * builds it. write_game_sections drives the dump: it writes the saved progress, run-wide values
 * and rider itself, then calls the file-local writers in a fixed order. It needs a writer already
 * inside an open object, and each helper closes what it opens, so the next key lands at the same
 * depth. Everything is looked up afresh from the world or read from static values at the moment of
 * the call, so a dump shows that one moment.
 */
#include "app/game.h"

#include <algorithm>

#include "actors/camerashake.h"
#include "actors/coinrotate.h"
#include "actors/death.h"
#include "actors/gameplayhorsecolor.h"
#include "actors/ragdollmaterialchanger.h"
#include "app/shownwidgets.h"
#include "app/streetahead.h"
#include "engine/world.h"
#include "platform/ui.h"
#include "promo/scrolrectsnaploop.h"
#include "promo/showcrosspromint.h"
#include "render/canvas.h"
#include "run/gamemanager.h"
#include "run/horsecontroller.h"
#include "run/horsecontroller2.h"
#include "scenes/paddock.h"
#include "scenes/promo.h"
#include "sdk/standinhooks.h"

namespace app {

namespace {

// Scores that were not accepted are listed too, so a reader must check the flag and not just count
// the entries.
void write_services_section(engine::JsonWriter& j, const sdk::GameServicesClient& gs) {
    j.key("services").begin_object();
    j.field("signedin", gs.authenticated());
    j.key("posted").begin_array();
    for (const auto& p : gs.posted())
        j.begin_object()
            .field("leaderboard", p.leaderboard)
            .field("score", p.score)
            .field("accepted", p.accepted)
            .end_object();
    j.end_array();
    j.key("achievements").begin_object();
    for (const auto& a : gs.achievements()) j.field(a.id, a.percent);
    j.end_object();
    using Screen = sdk::GameServicesClient::Screen;
    const Screen screen = gs.screen();
    // The empty string covers every other value of Screen, so one added to the enum later would
    // read as no screen until it is named here.
    j.field("screen", screen == Screen::Leaderboard    ? "leaderboard"
                      : screen == Screen::Achievements ? "achievements"
                                                       : "");
    j.end_object();
}

void write_paddock_section(engine::JsonWriter& j, engine::World& world) {
    j.key("paddock").begin_object();
    // A static value, so it is written even when there is no player; the lane below needs a tagged
    // object that carries horsecontroller2.
    j.field("platformBackSpeed", horsecontroller2::platformBackSpeed);
    if (auto* p = world.find_with_tag("Player"))
        if (auto* hc = p->get<horsecontroller2>()) j.field("lane", hc->lane());
    j.end_object();
}

// The coat each horse wears: the horse in play and its ragdoll.
void write_looks(engine::JsonWriter& j, engine::World& world) {
    // Yields the texture name of the first material only, and an empty string when the renderer,
    // its materials or the texture is missing.
    auto coat = [](const platform::MeshRenderer* r) -> std::string {
        if (!r || r->materials.empty() || !r->materials.front().main_texture) return "";
        return r->materials.front().main_texture->name;
    };
    j.key("looks").begin_object();
    // A missing object or component leaves the key out, while an empty string means it was found
    // but wears no texture. "menuhorse" differs slightly: an object without a renderer still gets
    // its key, with an empty string.
    if (auto* o = world.find("horse"))
        if (auto* c = o->get<GamePlayHorseColor>()) j.field("horse", coat(c->horse));
    if (auto* o = world.find("ragdollhorse"))
        if (auto* c = o->get<ragdollmaterialchanger>()) j.field("ragdoll", coat(c->horse));
    if (auto* o = world.find("menuhorsebody")) j.field("menuhorse", coat(o->get<platform::MeshRenderer>()));
    j.end_object();
}

void write_promo_section(engine::JsonWriter& j, engine::World& world) {
    std::vector<const ScrolRectSnapLoop*> carousels;
    // Kept in the world's object order, which decides the order of the "carousels" array and which
    // one counts as first.
    for (auto* o : world.objects())
        if (auto* c = o->get<ScrolRectSnapLoop>(); c && c->is_active_and_enabled()) carousels.push_back(c);
    const auto* card = ShowCrossPromInt::Instance ? ShowCrossPromInt::Instance->FullSizeAd : nullptr;
    const bool shown = card && card->active_in_hierarchy();
    j.key("promo").begin_object();
    j.field("card", shown);
    bool close = false;
    for (const auto* c : carousels)
        close = close || (c->FullScreenAd && c->CloseBtn && c->CloseBtn->active_in_hierarchy());
    j.field("close", close);
    // The carousel in front: the full-screen card's while it shows, else the first one.
    const ScrolRectSnapLoop* front = carousels.empty() ? nullptr : carousels.front();
    // There is no break, so if several full-screen carousels are active while the card shows, the
    // last one wins.
    for (const auto* c : carousels)
        if (shown && c->FullScreenAd) front = c;
    // The key is always written, with -1 when no carousel is active.
    j.key("index");
    if (front)
        j.value(front->minButtonNum);
    else
        j.value(-1);
    j.key("carousels").begin_array();
    for (const auto* c : carousels) {
        j.begin_object().field("full", c->FullScreenAd).field("index", c->minButtonNum);
        j.field("strip", c->Panel ? c->Panel->position.x : 0.0f).field("width", c->pagewidth);
        j.key("cards").begin_array();
        for (const auto* r : c->Page) j.value(r->position.x);
        j.end_array();
        j.key("indicators").begin_array();
        for (const auto* r : c->PageIndicators) {
            auto* dot = r->object().get<platform::Image>();
            // A dot without an Image gives an empty string instead of being skipped, so positions
            // in the array still match PageIndicators.
            j.value(dot ? dot->sprite : std::string());
        }
        j.end_array().end_object();
    }
    j.end_array();
    j.end_object();
}

}  // namespace

namespace {

// Where each button a player can press takes presses (its clickable area, which may be larger
// than what is drawn), so a test presses and measures what a player's finger meets.
void write_button_rects(engine::JsonWriter& j, engine::World& world, float pixels_per_unit) {
    // The layout turns canvas areas into screen pixels; dividing by pixels_per_unit comes last, so
    // it must not be zero. At 2 pixels per unit, a button at pixel 300 is written as 150.
    const render::CanvasLayout layout(world.ui().screen_width(), world.ui().screen_height());
    j.key("rects").begin_array();
    for (auto* o : world.objects())
        if (o->active_in_hierarchy())
            if (auto* b = o->get<platform::Button>(); b && b->interactable) {
                render::ScreenRect r = layout.place(platform::clickable_area(*b));
                // Inside a scroll view only the part in view is drawn; a button wholly out of it is not.
                if (b->clipped) {
                    const render::ScreenRect c = layout.place(b->clip);
                    // The right and bottom edges are taken before x and y move, since they depend
                    // on the old origin. A button at x 100, 80 wide, in a view at x 120, 200 wide:
                    // right is min(180, 320) = 180, x becomes 120 and the width 60.
                    const float right = std::min(r.x + r.width, c.x + c.width);
                    const float bottom = std::min(r.y + r.height, c.y + c.height);
                    r.x = std::max(r.x, c.x);
                    r.y = std::max(r.y, c.y);
                    r.width = right - r.x;
                    r.height = bottom - r.y;
                    // With no overlap the width or height comes out zero or negative. The skip
                    // must stay ahead of begin_object, or it would leave an object open in the
                    // array.
                    if (r.width <= 0 || r.height <= 0) continue;
                }
                j.begin_object().field("id", static_cast<std::int64_t>(o->id())).field("name", o->name());
                j.field("x", r.x / pixels_per_unit).field("y", r.y / pixels_per_unit);
                j.field("w", r.width / pixels_per_unit).field("h", r.height / pixels_per_unit).end_object();
            }
    j.end_array();
}

// Every shown widget as drawn and what should hold it, for a test that nothing lies outside its
// panel; 0 where there is no parent widget or backdrop.
void write_widgets(engine::JsonWriter& j, engine::World& world, float pixels_per_unit) {
    // Turns a null pointer into id 0, so parent and backdrop are always present as numbers.
    auto id = [](const platform::SceneObject* o) { return static_cast<std::int64_t>(o ? o->id() : 0); };
    j.key("widgets").begin_array();
    for (const ShownWidget& w : shown_widgets(world)) {
        j.begin_object().field("id", id(w.object)).field("name", w.object->name());
        j.field("x", w.rect.x / pixels_per_unit).field("y", w.rect.y / pixels_per_unit);
        j.field("w", w.rect.width / pixels_per_unit).field("h", w.rect.height / pixels_per_unit);
        j.field("parent", id(w.parent)).field("backdrop", id(w.backdrop));
        j.field("outside", w.outside_parent).field("clipped", w.clipped);
        j.key("under").begin_array();
        for (const auto* o : w.under) j.value(o->name());
        j.end_array().end_object();
    }
    j.end_array();
}

}  // namespace

void write_game_sections(engine::JsonWriter& j, engine::World& world,
                         const std::vector<engine::SqlitePrefsStore::Entry>& prefs, DumpSections sections) {
    j.key("prefs").begin_object();
    for (const auto& e : prefs) {
        j.key(e.key);
        // Integers stay JSON numbers and the rest strings, so a dump keeps the type each value was
        // saved with.
        if (e.is_int)
            j.value(static_cast<std::int64_t>(e.int_value));
        else
            j.value(e.text_value);
    }
    j.end_object();

    j.key("run").begin_object();
    // These are static members, so the section is complete even in a scene without a rider.
    j.field("score", gamemanager::score).field("speed", horsecontroller::speed);
    j.field("scorepause", horsecontroller::scorepause).field("paused", horsecontroller::paused);
    j.field("bound", death::bound).field("boostt", death::boostt);
    j.field("fillamount", death::fillamount).field("coinboost", death::coinboost);
    j.field("magnet", coinrotate::magnet);
    j.end_object();

    j.key("rider").begin_object();
    // Without a tagged object that carries horsecontroller, the section stays an empty object.
    if (auto* p = world.find_with_tag("Player"))
        if (auto* hc = p->get<horsecontroller>()) {
            j.field("lane", hc->lane()).field("xaxis", hc->xaxis);
            // False also when the controller is missing, just as "shake" is false without a camera
            // or a camerashake on it.
            j.field("grounded", hc->controller && hc->controller->grounded());
            auto* shake = hc->gameplaycam ? hc->gameplaycam->get<camerashake>() : nullptr;
            j.field("shake", shake && shake->enabled());
            // Where the active track segments lie: the street as the rider sees it.
            j.key("segments").begin_object();
            // Null and inactive segments are left out, so the number of keys can vary between
            // dumps.
            for (auto* seg : {hc->trackone, hc->tracktwo, hc->trackthree, hc->track4})
                if (seg && seg->active_in_hierarchy()) j.field(seg->name(), seg->position().z);
            j.end_object();
        }
    j.end_object();

    // No key at all means it was not asked for; an empty array means nothing was found ahead.
    if (sections.ahead) {
        j.key("ahead").begin_array();
        for (const AheadItem& a : street_ahead(world))
            j.begin_object()
                .field("lane", a.lane)
                .field("distance", a.distance)
                .field("kind", a.kind)
                .end_object();
        j.end_array();
    }

    write_services_section(j, sdk::game_services_client(world));
    if (world.active_name() == "Paddock") write_paddock_section(j, world);
    write_looks(j, world);
    write_promo_section(j, world);
    write_button_rects(j, world, sections.pixels_per_unit);
    if (sections.widgets) write_widgets(j, world, sections.pixels_per_unit);
}

// The names must match kSceneNames, which the launcher checks a requested scene against before a
// world exists.
void register_scenes(engine::World& world, const scenes::TownSettings& town,
                     const scenes::MenuSettings& menu) {
    // The settings are captured by copy because the builder runs at a later load, when the
    // caller's reference may no longer be valid; each reload starts from the same values.
    world.register_scene("Town", [town](platform::Runtime& rt) { scenes::build_town(rt, town); });
    world.register_scene("Paddock", [](platform::Runtime& rt) { scenes::build_paddock(rt); });
    world.register_scene("Promo", [](platform::Runtime& rt) { scenes::build_promo(rt); });
    world.register_scene("Menu", [menu](platform::Runtime& rt) { scenes::build_menu(rt, menu); });
}

}  // namespace app
