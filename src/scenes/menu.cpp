#include "scenes/menu.h"

#include <array>
#include <functional>
#include <string>

#include "core/horselooks.h"
#include "core/prefskeys.h"
#include "menu/archerselection.h"
#include "menu/dailyreward.h"
#include "menu/mainmenumanager.h"
#include "menu/mainmenutween.h"
#include "menu/menumanager.h"
#include "menu/musicmanager.h"
#include "menu/powerups.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "scenes/advertising.h"
#include "scenes/menucatalogue.h"
#include "scenes/menustage.h"
#include "scenes/promo.h"
#include "scenes/sceneparts.h"
#include "services/playgamesservices.h"

namespace scenes {

using platform::Button;
using platform::Image;
using platform::Rect;
using platform::SceneObject;
using platform::Text;
using platform::Vec3;

namespace {

const platform::AudioClip kClick{"click"};
const platform::AudioClip kMusic{"music"};
const platform::AudioClip kCoinDrop{"coin"};

constexpr Vec3 kGold{1.0f, 0.8f, 0.25f};
constexpr Vec3 kDim{0.08f, 0.09f, 0.14f};
constexpr Vec3 kLockShade{0.16f, 0.14f, 0.18f};

Image& image(SceneObject& parent, const char* name, Rect r, const char* sprite = "", Vec3 color = {1, 1, 1}) {
    Image& i = picture(parent, name, r, sprite);
    i.color = color;
    return i;
}

Text& text(SceneObject& parent, const char* name, Rect r, const std::string& words, float font) {
    Text& t = label(parent, name, r, font);
    t.text = words;
    return t;
}

// A menu button: its caption at `font`, and the click sound after whatever it does.
Button& menu_button(SceneObject& parent, const char* name, Rect r, const char* caption, float font = 44) {
    Button& b = button(parent, name, r, caption);
    b.object().child(0)->get<Text>()->font_size = font;
    return b;
}

// A panel hidden until something shows it.
SceneObject& hidden(SceneObject& parent, const char* name) {
    SceneObject& o = child(parent, name);
    o.set_active(false);
    return o;
}

// A not-enough-coins notice with its one button.
SceneObject& coins_notice(SceneObject& parent, const char* name, Button*& ok) {
    SceneObject& n = hidden(parent, name);
    image(n, "noticebacking", {560, 330, 800, 380}, "panel");
    text(n, "noticetitle", {600, 370, 720, 90}, "NOT ENOUGH COINS", 60);
    text(n, "noticehint", {600, 460, 720, 60}, "Ride, shoot and claim the daily reward for more.", 30);
    ok = &menu_button(n, (std::string(name) + "ok").c_str(), {810, 570, 300, 100}, "OK", 48);
    return n;
}

struct ShopScreen {
    SceneObject* screen = nullptr;
    std::array<SceneObject*, 8> groups{}, names{}, descriptions{}, locks{};
    std::array<Button*, 8> tiles{}, buys{};
    Button* back = nullptr;
    Button* notice_ok = nullptr;
    SceneObject* notice = nullptr;
    platform::Slider* upper = nullptr;
    platform::Slider* lower = nullptr;
};

struct ShopItemText {
    const char* name;
    const char* description;
    Vec3 swatch;
};

// A shop screen: a card on the right naming the shown item, optional stat bars, and a grid of
// eight tiles; tiles 1..7 carry a lock that is also their buy button.
ShopScreen shop_screen(SceneObject& canvas, const char* name, const char* title, const char* prefix,
                       const std::array<ShopItemText, 8>& items, const char* upper, const char* lower) {
    ShopScreen s;
    s.screen = &hidden(canvas, name);
    SceneObject& sc = *s.screen;
    text(sc, "shoptitle", {60, 40, 1000, 120}, title, 90);
    image(sc, "shopcard", {1180, 140, 700, 820}, "panel");
    for (int i = 0; i < 8; ++i) {
        SceneObject& g = child(sc, (prefix + std::to_string(i)).c_str());
        s.groups[i] = &g;
        s.names[i] = &text(g, (std::string(prefix) + "name" + std::to_string(i)).c_str(),
                           {1210, 160, 640, 80}, items[i].name, 56)
                          .object();
        s.descriptions[i] = &text(g, (std::string(prefix) + "description" + std::to_string(i)).c_str(),
                                  {1210, 240, 640, 90}, items[i].description, 30)
                                 .object();
    }
    float grid_top = 360;
    if (upper) {
        auto bar = [&](const char* caption, const char* slider, float y) {
            text(sc, (std::string(slider) + "caption").c_str(), {1210, y, 200, 50}, caption, 32);
            auto& sl = child(sc, slider).add<platform::Slider>();
            sl.rect = {1420, y + 5, 420, 40};
            sl.interactable = false;  // the item's stats, not a setting
            return &sl;
        };
        s.upper = bar(upper, (std::string("upper") + prefix).c_str(), 350);
        s.lower = bar(lower, (std::string("lower") + prefix).c_str(), 410);
        grid_top = 480;
    }
    for (int i = 0; i < 8; ++i) {
        const Rect r{1215 + static_cast<float>(i % 4) * 162, grid_top + static_cast<float>(i / 4) * 170, 145,
                     145};
        SceneObject& tile = child(sc, (std::string(prefix) + "tile" + std::to_string(i)).c_str());
        auto& face = tile.add<Image>();
        face.rect = r;
        face.color = items[i].swatch;
        auto& b = tile.add<Button>();
        b.rect = r;
        s.tiles[i] = &b;
        if (i == 0) continue;
        // The lock is the tile's buy button: a locked item shows its colour and its price.
        SceneObject& lock = child(sc, (std::string(prefix) + "lock" + std::to_string(i)).c_str());
        auto& shade = lock.add<Image>();
        shade.rect = r;
        shade.color = kLockShade;
        auto& buy = lock.add<Button>();
        buy.rect = r;
        image(lock, "lockswatch", {r.x + 22, r.y + 14, r.width - 44, 52}, "", items[i].swatch);
        image(lock, "lockcoin", {r.x + 14, r.y + 80, 44, 44}, "coin");
        text(lock, "lockprice", {r.x + 56, r.y + 78, r.width - 64, 48}, "500", 34);
        s.locks[i] = &lock;
        s.buys[i] = &buy;
    }
    text(sc, "shophint", {1210, grid_top + 350, 640, 90},
         "Tap a tile to look at it. Locked ones are yours for 500 coins.", 30);
    s.back = &menu_button(sc, (std::string(prefix) + "backbutton").c_str(), {60, 840, 260, 110}, "BACK", 52);
    s.notice = &coins_notice(sc, (std::string(prefix) + "coinend").c_str(), s.notice_ok);
    return s;
}

// Gives every object under the canvas a rectangle in its parent's: a widget's where its rect
// already puts it, a group's the whole of its parent's. Sliding a panel's rectangle then carries
// everything on it along.
void place_in_rectangles(SceneObject& o, platform::Vec2 parent_origin) {
    if (o.get<platform::RectTransform>()) return;  // laid out in rectangles already (the carousel)
    platform::Vec2 origin = parent_origin;
    auto& r = o.add<platform::RectTransform>();
    if (const auto* w = o.get<platform::Widget>()) {
        r.position = {w->rect.x - parent_origin.x, w->rect.y - parent_origin.y};
        r.size = {w->rect.width, w->rect.height};
        origin = {w->rect.x, w->rect.y};
    } else {
        r.size = {0, 0};
        r.fill = {1, 1};
    }
    for (auto* c : o.children()) place_in_rectangles(*c, origin);
}

}  // namespace

// The screen's bottom strip is left to the advertising controller's banner.
void build_menu(platform::Runtime& rt, const MenuSettings& settings) {
    auto& s = rt.scene();
    platform::PrefsStore& prefs = rt.prefs();
    build_advertising(rt, settings.ads);
    const MenuStage stage = build_menu_stage(rt);

    SceneObject& managers = s.create("MenuManager");
    auto& click = managers.add<platform::AudioSource>();
    click.clip = &kClick;
    SceneObject& canvas = s.create("Canvas");

    // ---- the main menu ----
    SceneObject& mainpanel = child(canvas, "MainMenuPanel");
    text(mainpanel, "title", {80, 50, 900, 160}, "HOOFSHOT", 150);
    text(mainpanel, "tagline", {80, 210, 900, 60}, "Ride the street. Dodge. Shoot.", 44);
    Text& besttext = text(mainpanel, "besttext", {80, 262, 560, 56},
                          "BEST DISTANCE  " + std::to_string(prefs.get_int(keys::heighestscore)), 40);
    SceneObject& column = child(mainpanel, "MenuBtnPanel");
    image(column, "menubuttonsbacking", {1290, 140, 580, 830}, "panel");
    Button& play = menu_button(column, "playbutton", {1330, 165, 500, 130}, "PLAY", 80);
    text(column, "shopheading", {1330, 302, 500, 44}, "SHOP", 34);
    Button& horseshop = menu_button(column, "horseshopbutton", {1330, 345, 160, 88}, "HORSES", 30);
    Button& bowshop = menu_button(column, "bowshopbutton", {1500, 345, 160, 88}, "BOWS", 30);
    Button& arrowshop = menu_button(column, "arrowshopbutton", {1670, 345, 160, 88}, "ARROWS", 30);
    Button& upgrades = menu_button(column, "upgradesbutton", {1330, 448, 500, 88}, "UPGRADES");
    Button& daily = menu_button(column, "dailyrewardbutton", {1330, 548, 500, 88}, "DAILY REWARD");
    Button& settingsb = menu_button(column, "settingsbutton", {1330, 648, 245, 88}, "SETTINGS", 34);
    Button& leaders = menu_button(column, "leaderboardbutton", {1585, 648, 245, 88}, "LEADERBOARD", 30);
    Button& more = menu_button(column, "moregamesbutton", {1330, 748, 245, 88}, "MORE GAMES", 32);
    Button& freecoins = menu_button(column, "freecoinsbutton", {1585, 748, 245, 88}, "FREE COINS", 32);
    Button& exitb = menu_button(column, "exitbutton", {1330, 848, 500, 88}, "EXIT");
    auto& tween = mainpanel.add<MainMenuTween>();
    tween.MenuBtnPanel = &column;

    // ---- step 1 before a run: the horse ----
    SceneObject& horsepanel = hidden(canvas, "HorseSelectionPanel");
    text(horsepanel, "horseselectiontitle", {60, 40, 1100, 120}, "CHOOSE YOUR HORSE", 90);
    image(horsepanel, "archercard", {1240, 140, 640, 820}, "panel");
    Text& archername = text(horsepanel, "NameText", {1270, 165, 580, 80}, "", 56);
    auto bar = [&](const char* caption, const char* name, float y, Vec3 color) {
        text(horsepanel, (std::string(name) + "caption").c_str(), {1270, y, 170, 50}, caption, 32);
        image(horsepanel, (std::string(name) + "track").c_str(), {1450, y + 10, 390, 30}, "", kDim);
        return &image(horsepanel, name, {1450, y + 10, 390, 30}, "", color);
    };
    Image* speedbar = bar("SPEED", "speed", 255, {0.35f, 0.85f, 0.4f});
    Image* powerbar = bar("POWER", "power", 315, {0.95f, 0.45f, 0.2f});
    image(horsepanel, "pricecoin", {1270, 385, 64, 64}, "coin");
    Text& price = text(horsepanel, "PriceText", {1345, 385, 260, 64}, "", 50);
    SceneObject& locked = hidden(horsepanel, "LockeImg");
    image(locked, "lockbadge", {1630, 382, 210, 70}, "", {0.55f, 0.12f, 0.1f});
    text(locked, "lockedlabel", {1630, 382, 210, 70}, "LOCKED", 34);
    Button& buyarcher = menu_button(horsepanel, "BuyButton", {1270, 470, 580, 110}, "BUY", 56);
    buyarcher.object().set_active(false);
    Button& selectarcher = menu_button(horsepanel, "SelectButton", {1270, 470, 580, 110}, "SELECT", 56);
    selectarcher.object().set_active(false);
    Button& selectedarcher = menu_button(horsepanel, "SelectedButton", {1270, 470, 580, 110}, "SELECTED", 56);
    selectedarcher.interactable = false;
    selectedarcher.object().set_active(false);
    text(horsepanel, "coatsheading", {1270, 600, 580, 44}, "COATS", 30);
    std::vector<Button*> coats;
    for (int i = 0; i < kArcherEntryCount; ++i) {
        const Rect r{1272 + static_cast<float>(i % 7) * 82, 650 + static_cast<float>(i / 7) * 85, 72, 72};
        SceneObject& swatch = child(horsepanel, ("coat" + std::to_string(i)).c_str());
        auto& face = swatch.add<Image>();
        face.rect = r;
        face.color = kArcherLooks[i].main_texture->base;
        auto& b = swatch.add<Button>();
        b.rect = r;
        coats.push_back(&b);
    }
    Button& next = menu_button(horsepanel, "nextbutton", {1270, 820, 580, 110}, "NEXT", 64);
    Button& horseback = menu_button(horsepanel, "horsebackbutton", {60, 840, 260, 110}, "BACK", 52);
    SceneObject& archercoins = hidden(horsepanel, "NotEnoughCoins");
    image(archercoins, "noticebacking", {560, 330, 800, 380}, "panel");
    text(archercoins, "noticetitle", {600, 370, 720, 90}, "NOT ENOUGH COINS", 60);
    text(archercoins, "noticehint", {600, 460, 720, 60}, "Ride, shoot and claim the daily reward for more.",
         30);
    menu_button(archercoins, "NotEnoughCoinsok", {810, 570, 300, 100}, "OK", 48)
        .add_listener([&archercoins] { archercoins.set_active(false); }, "closenotenoughcoins");

    // ---- step 2: where to ride ----
    SceneObject& scenepanel = hidden(canvas, "SceneSelectionPanel");
    image(scenepanel, "scenebacking", {0, 0, 1920, 1080}, "", {0.2f, 0.3f, 0.42f});
    text(scenepanel, "sceneselectiontitle", {60, 40, 1200, 120}, "WHERE TO RIDE?", 90);
    Button& town = menu_button(scenepanel, "townbutton", {240, 250, 900, 480}, "Town", 120);
    text(scenepanel, "towndescription", {240, 750, 900, 60}, "The endless street of the old town", 38);
    Button& paddock = menu_button(scenepanel, "paddockbutton", {1200, 250, 480, 480}, "Paddock", 80);
    text(scenepanel, "paddockdescription", {1200, 750, 480, 60}, "A horse on a treadmill", 38);
    Button& sceneback = menu_button(scenepanel, "scenebackbutton", {60, 840, 260, 110}, "BACK", 52);

    // ---- pop-ups ----
    SceneObject& exitpanel = hidden(canvas, "ExitPanel");
    image(exitpanel, "exitbacking", {560, 300, 800, 480}, "panel");
    text(exitpanel, "exitquestion", {600, 350, 720, 110}, "LEAVE THE GAME?", 64);
    Button& yes = menu_button(exitpanel, "exityes", {620, 580, 320, 120}, "YES", 60);
    Button& no = menu_button(exitpanel, "exitno", {980, 580, 320, 120}, "NO", 60);

    SceneObject& settingspanel = hidden(canvas, "SettingsPanel");
    image(settingspanel, "settingsbacking", {510, 200, 900, 700}, "panel");
    text(settingspanel, "settingstitle", {550, 230, 820, 110}, "SETTINGS", 76);
    text(settingspanel, "soundcaption", {600, 390, 420, 100}, "SOUND", 60);
    text(settingspanel, "musiccaption", {600, 550, 420, 100}, "MUSIC", 60);
    auto toggle = [&](const char* name, float y) -> std::pair<Image*, Button*> {
        SceneObject& o = child(settingspanel, name);
        auto& img = o.add<Image>();
        img.rect = {1080, y, 200, 120};
        img.color = kGold;
        auto& b = o.add<Button>();
        b.rect = img.rect;
        return {&img, &b};
    };
    auto [soundimg, soundswitch] = toggle("soundswitch", 380);
    auto [musicimg, musicswitch] = toggle("musicswitch", 540);
    Button& settingsclose = menu_button(settingspanel, "settingsclose", {760, 740, 400, 110}, "CLOSE", 52);

    SceneObject& dailypanel = hidden(canvas, "DailyRewardPanel");
    image(dailypanel, "dailybacking", {310, 160, 1300, 800}, "panel");
    text(dailypanel, "dailytitle", {350, 190, 1220, 110}, "DAILY REWARD", 76);
    text(dailypanel, "dailyhint", {350, 300, 1220, 60},
         "A gift of 200 to 1000 coins, again when the timer runs out", 34);
    std::vector<Image*> days;
    for (int i = 0; i < 7; ++i) {
        const float x = 375 + static_cast<float>(i) * 170;
        Image& tile = image(dailypanel, ("day" + std::to_string(i + 1)).c_str(), {x, 390, 150, 180});
        days.push_back(&tile);
        image(dailypanel, ("daycoin" + std::to_string(i + 1)).c_str(), {x + 35, 410, 80, 80}, "coin");
        text(dailypanel, ("daylabel" + std::to_string(i + 1)).c_str(), {x, 500, 150, 60},
             "DAY " + std::to_string(i + 1), 34);
    }
    SceneObject& claim = child(dailypanel, "claimbutton");
    auto& claimbutton = claim.add<Button>();
    claimbutton.rect = {560, 620, 800, 140};
    Text& rewardtext = text(claim, "rewardtext", claimbutton.rect, "CLAIM REWARD", 60);
    Button& dailyclose = menu_button(dailypanel, "dailyclose", {760, 800, 400, 110}, "CLOSE", 52);

    // ---- the shops ----
    std::array<ShopItemText, 8> horses{}, bows{}, arrows{};
    for (int i = 0; i < 8; ++i) {
        horses[i] = {shop_horses()[i].name.c_str(), shop_horses()[i].description.c_str(),
                     kShopHorseLooks[i].base};
        bows[i] = {shop_bows()[i].name.c_str(), shop_bows()[i].description.c_str(), shop_bows()[i].body};
        arrows[i] = {shop_arrows()[i].name.c_str(), shop_arrows()[i].description.c_str(),
                     shop_arrows()[i].accent};
    }
    ShopScreen horseshopscreen =
        shop_screen(canvas, "horseselection", "HORSE SHOP", "horse", horses, nullptr, nullptr);
    ShopScreen bowshopscreen = shop_screen(canvas, "bowselction", "BOW SHOP", "bow", bows, "POWER", "RANGE");
    ShopScreen arrowshopscreen =
        shop_screen(canvas, "arrowselection", "ARROW SHOP", "arrow", arrows, "DAMAGE", "SPEED");

    SceneObject& upgradepanel = hidden(canvas, "UpgradePanel");
    image(upgradepanel, "upgradecard", {20, 16, 1880, 950}, "panel");
    text(upgradepanel, "upgradetitle", {200, 170, 1520, 110}, "UPGRADES", 80);
    struct Ladder {
        const char* name;
        const char* icon;
        const char* title;
        const char* hint;
    };
    const Ladder ladders[3] = {
        {"magnet", "magnet", "MAGNET", "Pulls coins in 3 s longer a level"},
        {"boost", "bolt", "BOOST", "Rides fast and safe 1 s longer a level"},
        {"shield", "shield", "SHIELD", "Protects you 1 s longer after a revive"},
    };
    std::array<std::vector<SceneObject*>, 3> stars;
    std::array<Button*, 3> buyladder{};
    for (int l = 0; l < 3; ++l) {
        const float y = 300 + static_cast<float>(l) * 190;
        image(upgradepanel, (std::string(ladders[l].name) + "icon").c_str(), {210, y, 140, 140},
              ladders[l].icon);
        text(upgradepanel, (std::string(ladders[l].name) + "title").c_str(), {370, y + 5, 560, 70},
             ladders[l].title, 56);
        text(upgradepanel, (std::string(ladders[l].name) + "hint").c_str(), {370, y + 80, 560, 50},
             ladders[l].hint, 28);
        for (int k = 0; k < 4; ++k) {
            const Rect r{960 + static_cast<float>(k) * 100, y + 30, 84, 84};
            image(upgradepanel, "darkstar", r, "star", {0.3f, 0.3f, 0.35f});
            Image& lit =
                image(upgradepanel, (std::string(ladders[l].name) + "star" + std::to_string(k)).c_str(), r,
                      "star", kGold);
            lit.object().set_active(false);
            stars[l].push_back(&lit.object());
        }
        buyladder[l] = &menu_button(upgradepanel, (std::string("buy") + ladders[l].name + "button").c_str(),
                                    {1400, y + 20, 320, 100}, "BUY 500", 44);
    }
    Button& upgradeback = menu_button(upgradepanel, "upgradebackbutton", {80, 820, 260, 110}, "BACK", 52);
    Button* upgradeok = nullptr;
    SceneObject& upgradecoins = coins_notice(upgradepanel, "coinsendpanel", upgradeok);

    // ---- the wallet, over everything but the loading panel ----
    SceneObject& wallet = child(canvas, "wallet");
    image(wallet, "walletbar", {1290, 18, 580, 108}, "panel");
    SceneObject& coinglow = image(wallet, "totalcoins", {1300, 28, 275, 88}, "", kGold).object();
    coinglow.set_active(false);
    SceneObject& gemglow = image(wallet, "totalgems", {1585, 28, 275, 88}, "", {0.5f, 0.8f, 1.0f}).object();
    gemglow.set_active(false);
    image(wallet, "coinicon", {1310, 36, 72, 72}, "coin");
    Text& coinstext =
        text(wallet, "Coinstext", {1390, 36, 175, 72}, std::to_string(prefs.get_int(keys::totalcoins)), 54);
    image(wallet, "gemicon", {1595, 36, 72, 72}, "gem");
    Text& gemstext =
        text(wallet, "gemstext", {1675, 36, 175, 72}, std::to_string(prefs.get_int(keys::totalgems)), 54);

    SceneObject& loading = hidden(canvas, "LoadingPanel");
    image(loading, "loadingimage", {0, 0, 1920, 1080}, "loading");

    // ---- the scripts ----
    auto& mm = managers.add<MenuManager>();
    mm.MainMenuPanel = &mainpanel;
    mm.HorseSelectionPanel = &horsepanel;
    mm.SceneSelectionPanel = &scenepanel;
    mm.ExitPanel = &exitpanel;
    mm.LoadingPanel = &loading;
    mm.Coinstext = &coinstext;
    mm.Gemstext = &gemstext;
    mm.Besttext = &besttext;
    mm.UiSplash = &kClick;

    auto& archers = managers.add<ArcherSelection>();
    archers.Archers = archer_entries();
    for (const auto& look : kArcherLooks) archers.horsecolor.push_back(&look);
    archers.horse = stage.horse;
    archers.NameText = &archername;
    archers.PriceText = &price;
    archers.speed = speedbar;
    archers.power = powerbar;
    archers.BuyButton = &buyarcher.object();
    archers.SelectButton = &selectarcher.object();
    archers.SelectedButton = &selectedarcher.object();
    archers.LockeImg = &locked;
    archers.NotEnoughCoins = &archercoins;
    archers.Archer = stage.rider;
    archers.HorseSdle = stage.saddle;
    archers.Strips = stage.strips;
    archers.Reins = stage.reins;
    archers.Mask = stage.mask;

    SceneObject& shop_obj = s.create("mainmenumanager");
    auto& shop = shop_obj.add<mainmenumanager>();
    shop.mainmenu = &mainpanel;
    shop.horseselection = horseshopscreen.screen;
    shop.bowselction = bowshopscreen.screen;
    shop.arrowselection = arrowshopscreen.screen;
    shop.mainmenucam = stage.mainmenucam;
    shop.bowselectioncamera = stage.bowselectioncamera;
    shop.arrowselectioncamera = stage.arrowselectioncamera;
    shop.bowselectionobject = stage.bowselectionobject;
    shop.arrowselectionobject = stage.arrowselectionobject;
    shop.horseselectionbackbutton = &horseshopscreen.back->object();
    shop.bowselectionbackbutton = &bowshopscreen.back->object();
    shop.arrowselectionbackbutton = &arrowshopscreen.back->object();
    shop.horsecoinend = horseshopscreen.notice;
    shop.bowselectioncoinend = bowshopscreen.notice;
    shop.arrowcoinend = arrowshopscreen.notice;
    shop.totalcoins = &coinglow;
    shop.totalgems = &gemglow;
    shop.horsenames = horseshopscreen.names;
    shop.horsedescription = horseshopscreen.descriptions;
    for (int i = 0; i < 8; ++i) shop.horseimages[i] = &kShopHorseLooks[i];
    shop.horse = stage.horse;
    shop.horselock = horseshopscreen.locks;
    shop.bowlock = bowshopscreen.locks;
    shop.arrowlock = arrowshopscreen.locks;
    shop.bows = bowshopscreen.groups;
    shop.bowsinhand = stage.bowsinhand;
    shop.arrows = arrowshopscreen.groups;
    shop.quiver = stage.quiver;
    shop.upperbow = bowshopscreen.upper;
    shop.lowerbow = bowshopscreen.lower;
    shop.upperarrow = arrowshopscreen.upper;
    shop.lowerslider = arrowshopscreen.lower;

    SceneObject& power_obj = s.create("powerups");
    auto& ups = power_obj.add<powerups>();
    ups.mainmenu = &mainpanel;
    ups.shop = &upgradepanel;
    ups.magnetstars = stars[0];
    ups.booststars = stars[1];
    ups.sheildstar = stars[2];
    ups.buymagnetbutton = &buyladder[0]->object();
    ups.buyboostbutton = &buyladder[1]->object();
    ups.buyshieldbutton = &buyladder[2]->object();
    ups.coinsendpanel = &upgradecoins;

    SceneObject& reward_obj = s.create("DailyReward");
    auto& coinsound = reward_obj.add<platform::AudioSource>();
    auto& reward = reward_obj.add<DailyReward>();
    reward.secondsToWait = settings.rewardSecondsToWait;
    reward.displayText = &rewardtext;
    reward.coins = &coinsound;
    reward.coindrop = &kCoinDrop;
    reward.DayButton = days;

    SceneObject& music_obj = s.create("music");
    auto& music = music_obj.add<platform::AudioSource>();
    music.clip = &kMusic;
    music.loop = true;
    auto& mus = music_obj.add<MusicManager>();
    mus.AudioS = &music;
    mus.SoundImg = soundimg;
    mus.MusicImg = musicimg;

    // ---- the wiring ----
    play.on_click<&MenuManager::Select>(mm);
    horseshop.on_click<&mainmenumanager::clickonhorseselectionbutton>(shop);
    bowshop.on_click<&mainmenumanager::clickonbOWselectionbutton>(shop);
    arrowshop.on_click<&mainmenumanager::clickonARROWselectionbutton>(shop);
    upgrades.on_click<&powerups::clickonshopbutton>(ups);
    daily.on_click<&MenuManager::Open_PopUpPanel>(mm, dailypanel);
    settingsb.on_click<&MenuManager::Open_PopUpPanel>(mm, settingspanel);
    leaders.on_click<&MenuManager::ShowLB_UI>(mm);
    more.on_click<&MenuManager::MoreLink>(mm, settings.moreGamesUrl);
    freecoins.on_click<&MenuManager::RewardedAd>(mm);
    exitb.on_click<&MenuManager::Open_PopUpPanel>(mm, exitpanel);

    for (int i = 0; i < kArcherEntryCount; ++i) coats[i]->on_click<&ArcherSelection::SelectHorse>(archers, i);
    buyarcher.on_click<&ArcherSelection::Buy>(archers);
    selectarcher.on_click<&ArcherSelection::SelectCurrent>(archers);
    next.on_click<&MenuManager::Select>(mm);
    horseback.on_click<&MenuManager::Back>(mm);
    town.on_click<&MenuManager::LoadScene>(mm, std::string("Town"));
    paddock.on_click<&MenuManager::LoadScene>(mm, std::string("Paddock"));
    sceneback.on_click<&MenuManager::Back>(mm);

    yes.on_click<&MenuManager::Yes>(mm);
    no.on_click<&MenuManager::Close_PopUpPanel>(mm, exitpanel);
    soundswitch->on_click<&MusicManager::Sound>(mus);
    musicswitch->on_click<&MusicManager::Music>(mus);
    settingsclose.on_click<&MenuManager::Close_PopUpPanel>(mm, settingspanel);
    claimbutton.on_click<&DailyReward::GetReward>(reward);
    dailyclose.on_click<&MenuManager::Close_PopUpPanel>(mm, dailypanel);

    for (int i = 0; i < 8; ++i) {
        horseshopscreen.tiles[i]->on_click<&mainmenumanager::clickonhorseselection>(shop, i);
        bowshopscreen.tiles[i]->on_click<&mainmenumanager::clickonbowselection>(shop, i);
        arrowshopscreen.tiles[i]->on_click<&mainmenumanager::clickonarrowselection>(shop, i);
        if (i == 0) continue;
        horseshopscreen.buys[i]->on_click<&mainmenumanager::clickonbuyhorsebutton>(shop, i);
        bowshopscreen.buys[i]->on_click<&mainmenumanager::clickonbuybowbutton>(shop, i + 1);
        arrowshopscreen.buys[i]->on_click<&mainmenumanager::clickonbuyarrowbutton>(shop, i + 1);
    }
    horseshopscreen.back->on_click<&mainmenumanager::clickonhorseselectionback>(shop);
    bowshopscreen.back->on_click<&mainmenumanager::clickonbowselectionback>(shop);
    arrowshopscreen.back->on_click<&mainmenumanager::clickonarrowselectionback>(shop);
    horseshopscreen.notice_ok->on_click<&mainmenumanager::clickonhorsecoinsendback>(shop);
    bowshopscreen.notice_ok->on_click<&mainmenumanager::clickoBowcoinsendback>(shop);
    arrowshopscreen.notice_ok->on_click<&mainmenumanager::clickonarrowcoinsendback>(shop);

    buyladder[0]->on_click<&powerups::clickonbuymagnet>(ups);
    buyladder[1]->on_click<&powerups::clickonbuyboost>(ups);
    buyladder[2]->on_click<&powerups::clickonbuyshield>(ups);
    upgradeback.on_click<&powerups::clickonbackfromshoping>(ups);
    upgradeok->on_click<&powerups::clickonwxitfromcoinsend>(ups);

    // The maker's other apps, beside the horse; the full-screen card once per launch.
    add_promo_carousel(rt, mainpanel, {60, 330, 360, 230}, true);
    add_cross_promo_card(rt);
    s.create("PlayGamesServices").add<PlayGamesServices>();

    // Every control of the menu clicks.
    std::function<void(SceneObject&)> add_clicks = [&](SceneObject& o) {
        if (auto* b = o.get<Button>()) b->on_click<&MenuManager::PlaySpashSound>(mm);
        for (auto* c : o.children()) add_clicks(*c);
    };
    add_clicks(canvas);
    for (auto* c : canvas.children()) place_in_rectangles(*c, {0, 0});
}

}  // namespace scenes
