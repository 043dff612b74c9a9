#include "scenes/promo.h"

#include <algorithm>
#include <string>

#include "platform/runtime.h"
#include "platform/scene.h"
#include "promo/crosspromoitem.h"
#include "promo/crosspromotiondatabase.h"
#include "promo/scrolrectsnaploop.h"
#include "promo/showcrosspromint.h"
#include "scenes/sceneparts.h"

namespace scenes {

using platform::RectTransform;
using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Vec3 kCardColour{0.17f, 0.2f, 0.27f};
constexpr Vec3 kBackdrop = kCardColour;    // the full-screen cards blend into it
constexpr float kEmbeddedCardWidth = 440;  // four cards of it loop within the embedded 900 units

struct Place {
    Vec2 anchor{};
    Vec2 pivot{};
    Vec2 position{};
    Vec2 size{100, 100};
    Vec2 fill{};
};

RectTransform& place(SceneObject& o, const Place& p) {
    auto& r = o.add<RectTransform>();
    r.anchor = p.anchor;
    r.pivot = p.pivot;
    r.position = p.position;
    r.size = p.size;
    r.fill = p.fill;
    return r;
}

SceneObject& ui(SceneObject& parent, const char* name, const Place& p) {
    SceneObject& o = child(parent, name);
    place(o, p);
    return o;
}

platform::Button& arrow(SceneObject& parent, const char* name, const Place& p, const char* caption) {
    SceneObject& o = ui(parent, name, p);
    auto& b = o.add<platform::Button>();
    auto& t =
        ui(o, (std::string(name) + "label").c_str(), {{}, {}, {}, {0, 0}, {1, 1}}).add<platform::Text>();
    t.text = caption;
    t.font_size = 56;
    return b;
}

// Where a card's parts sit, in fractions of the card: a tall card stacks picture, name and
// install button; a wide one puts the picture beside the other two.
struct CardLayout {
    const char* name;
    Place picture, label, install;
    float label_font, install_font;
};
const CardLayout kTallCard{"promocard",
                           {{0.5f, 0.05f}, {0.5f, 0}, {}, {0, 0}, {0.9f, 0.62f}},
                           {{0.5f, 0.75f}, kCentre, {}, {0, 64}, {0.9f, 0}},
                           {{0.5f, 0.9f}, kCentre, {}, {260, 80}},
                           44,
                           40};
const CardLayout kWideCard{"promocard",
                           {{0.04f, 0.5f}, {0, 0.5f}, {}, {0, 0}, {0.38f, 0.84f}},
                           {{0.71f, 0.3f}, kCentre, {}, {0, 56}, {0.54f, 0}},
                           {{0.71f, 0.7f}, kCentre, {}, {200, 70}},
                           36,
                           34};

void build_card(SceneObject& root, const CardLayout& l) {
    place(root, {kCentre, kCentre});
    root.add<platform::Image>().color = kCardColour;
    auto& item = root.add<CrossPromoItem>();
    item.AdImag = &ui(root, "promopicture", l.picture).add<platform::Image>();
    auto& name = ui(root, "promoname", l.label).add<platform::Text>();
    name.font_size = l.label_font;
    item.Appname = &name;
    item.DownloadAppbtn = &arrow(root, "promoinstall", l.install, "Install");
    item.DownloadAppbtn->object().get_in_children<platform::Text>()->font_size = l.install_font;
}

const platform::Template& card_template(bool wide) {
    static const platform::Template tall{kTallCard.name,
                                         [](SceneObject& root) { build_card(root, kTallCard); }};
    static const platform::Template flat{kWideCard.name,
                                         [](SceneObject& root) { build_card(root, kWideCard); }};
    return wide ? flat : tall;
}

const platform::Template& indicator_template() {
    static const platform::Template t{"promodot", [](SceneObject& root) {
                                          place(root, {kCentre, kCentre, {}, {18, 18}});
                                          // The dots sit over the full-screen strip: a drag that
                                          // starts on one still moves the strip.
                                          root.add<platform::Image>().lets_presses_through = true;
                                      }};
    return t;
}

struct Carousel {
    RectTransform* view;
    RectTransform* strip;
    RectTransform* centre;
    RectTransform* dots;
};

// The parts both forms share: a view the player drags, the strip in it and its centre marker.
Carousel carousel_parts(SceneObject& parent, const char* prefix, const Place& view_at, Vec2 card) {
    const std::string p = prefix;
    SceneObject& view = ui(parent, (p + "view").c_str(), view_at);
    Carousel c{view.get<RectTransform>(), nullptr, nullptr, nullptr};
    c.strip = &place(child(view, (p + "strip").c_str()), {kCentre, kCentre, {}, card});
    c.centre = &place(child(view, (p + "centre").c_str()), {kCentre, kCentre, {}, {2, 2}});
    view.add<platform::ScrollRect>().content = c.strip;
    return c;
}

ScrolRectSnapLoop& carousel_script(SceneObject& parent, const char* name, const Carousel& c, bool wide) {
    auto& loop = child(parent, name).add<ScrolRectSnapLoop>();
    loop.CrossPromoData = &shipped_cross_promotion();
    loop.AdItem = &card_template(wide);
    loop.indicator = &indicator_template();
    loop.Panel = c.strip;
    loop.IndicatorHolder = c.dots;
    loop.centre = c.centre;
    auto* scroll = c.view->object().get<platform::ScrollRect>();
    scroll->on_begin_drag([&loop] { loop.BeginDrag(); });
    scroll->on_end_drag([&loop] { loop.EndDrag(); });
    return loop;
}

}  // namespace

ScrolRectSnapLoop& add_promo_carousel(platform::Runtime& /*runtime*/, SceneObject& parent, platform::Rect at,
                                      bool arrows_below) {
    // Cards no wider than the view; four of them still loop within the embedded 900 units.
    const float card = std::min(kEmbeddedCardWidth, at.width - 20);
    Carousel c = carousel_parts(parent, "promo", {{}, {}, {at.x, at.y}, {at.width, at.height}},
                                {card, at.height - 40});
    const float below = at.y + at.height + 30;
    c.dots = &place(child(parent, "promodots"), {{}, kCentre, {at.x + at.width / 2, below}, {400, 30}});
    c.dots->object().add<platform::HorizontalLayout>().spacing = 14;
    const Place prev_at = arrows_below ? Place{{}, {0, 0.5f}, {at.x, below}, {80, 64}}
                                       : Place{{}, {1, 0.5f}, {at.x - 20, at.y + at.height / 2}, {90, 130}};
    const Place next_at = arrows_below
                              ? Place{{}, {1, 0.5f}, {at.x + at.width, below}, {80, 64}}
                              : Place{{}, {0, 0.5f}, {at.x + at.width + 20, at.y + at.height / 2}, {90, 130}};
    auto& prev = arrow(parent, "promoprev", prev_at, "<");
    auto& next = arrow(parent, "promonext", next_at, ">");
    // Made last, so the strip is alive when the carousel first fills it.
    // A low strip takes cards with the picture beside the name.
    auto& loop = carousel_script(parent, "promocarousel", c, at.height < 300);
    prev.on_click<&ScrolRectSnapLoop::Pre>(loop);
    next.on_click<&ScrolRectSnapLoop::Next>(loop);
    return loop;
}

void add_cross_promo_card(platform::Runtime& rt) {
    SceneObject& root = rt.scene().create("ShowCrossPromInt");
    auto& scaler = root.add<platform::CanvasScaler>();
    SceneObject& card = ui(root, "FullSizeAd", {{}, {}, {}, {0, 0}, {1, 1}});
    // Past the screen's edges, so its rounded corners never show.
    ui(card, "fullpromobackdrop", {kCentre, kCentre, {}, {400, 400}, {1, 1}}).add<platform::Image>().color =
        kBackdrop;
    card.set_active(false);
    Carousel c = carousel_parts(card, "fullpromo", {{}, {}, {}, {0, 0}, {1, 1}}, {1920, 1080});
    c.dots = &place(child(card, "fullpromodots"), {{0.5f, 0.965f}, kCentre, {}, {400, 40}});
    c.dots->object().add<platform::HorizontalLayout>().spacing = 16;
    auto& prev = arrow(card, "fullpromoprev", {{0, 0.5f}, {0, 0.5f}, {24, 0}, {100, 160}}, "<");
    auto& next = arrow(card, "fullpromonext", {{1, 0.5f}, {1, 0.5f}, {-24, 0}, {100, 160}}, ">");
    auto& close = arrow(card, "fullpromoclose", {{1, 0}, {1, 0}, {-24, 24}, {110, 110}}, "X");
    close.add_listener([&card] { card.set_active(false); }, "closecrosspromotion");

    auto& loop = carousel_script(card, "fullpromocarousel", c, false);
    loop.FullScreenAd = true;
    loop.CloseBtn = &close.object();
    prev.on_click<&ScrolRectSnapLoop::Pre>(loop);
    next.on_click<&ScrolRectSnapLoop::Next>(loop);

    auto& owner = root.add<ShowCrossPromInt>();
    owner._canasScale = &scaler;
    owner.FullSizeAd = &card;
}

void build_promo(platform::Runtime& rt) {
    SceneObject& canvas = rt.scene().create("Canvas");
    label(canvas, "promotitle", {560, 120, 800, 80}, 64).text = "More from our stable";
    add_promo_carousel(rt, canvas, {560, 260, 800, 520});
    add_cross_promo_card(rt);
}

}  // namespace scenes
