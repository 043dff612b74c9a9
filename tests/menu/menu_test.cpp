// The "Menu" scene through the headless runner: the equipment shop, the archer selection, the
// upgrades, the daily reward, navigation, the sound switches, and a whole loop through a run.

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <limits>
#include <sstream>

#include "app/game.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/sqliteprefsstore.h"
#include "engine/world.h"
#include "menu/dailyreward.h"
#include "platform/ui.h"
#include "scenes/streetlayout.h"
#include "support/gamerun.h"

namespace {

using nlohmann::json;
using testing_support::dump_every_frame;
using testing_support::GameRun;
using testing_support::run_game;
using testing_support::TempDir;

// Looks the name up in the dump's "active" list, comparing whole names. False means only that the
// list does not have the name, so a misspelt or renamed object gives false too. That is why the
// tests tend to pair a negative check with a positive one of the same name in another dump.
bool is_active(const json& dump, const std::string& name) {
    const auto& a = dump["active"];
    return std::find(a.begin(), a.end(), name) != a.end();
}

// Saved progress as a player's earlier launches left it.
void saved(const std::filesystem::path& prefs, const std::vector<std::pair<std::string, int>>& ints,
           const std::vector<std::pair<std::string, std::string>>& texts = {}) {
    // The sink comes first because the store is given its address, and locals are destroyed in
    // reverse order. Both are gone when the function returns, so the store object on this file no
    // longer exists by the time a test launches the game on it.
    engine::LogSink log(nullptr);
    engine::SqlitePrefsStore store(prefs, &log);
    for (const auto& [k, v] : ints) store.set_int(k, v);
    for (const auto& [k, v] : texts) store.set_string(k, v);
}

// Runs the Menu scene on the given store with the script as its input. The scenario has to fit
// into `seconds`, which is 2 unless a test says otherwise, so a later click or dump needs a longer
// run.
GameRun menu(const std::filesystem::path& prefs, const std::string& script, double seconds = 2,
             const scenes::MenuSettings& settings = {}) {
    // A stream writes 1.5 as "1.5" and 2 as "2", where std::to_string would pad both to six
    // decimals.
    std::ostringstream s;
    s << seconds;
    return run_game(prefs, {"--scene", "Menu", "--seconds", s.str()}, script, {}, settings);
}

// True when some line of the whole run's log equals `line` in full; a part of a line is not
// enough, and the moment it was logged is not checked. The lines are held in a local so that both
// iterators belong to one container.
bool logged(const GameRun& r, const std::string& line) {
    auto lines = r.log_lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ---- the equipment shop ----

struct Purchase {
    const char* what;
    int coins;
    // Cases start from different choices because a purchase may or may not move this one: buying
    // horse 5 with 0 chosen ends on 5, while buying horse 1 with 3 chosen stays on 3.
    int chosen_horse;    // "horseselected" before
    const char* clicks;  // scenario lines after the screen opened
    int coins_after;
    const char* key;  // the ownership key the purchase writes, or "" when refused
    int chosen_after;
};

// The cases sit on both sides of the price: 500 coins leave 0, 499 stay 499, and 600 leave 100.
// The horse buttons count from zero and the ownership keys from one, so button 5 writes "horse6"
// and button 1 writes "horse2".
TEST(EquipmentShop, PurchasesChargeExactly500OrOpenTheRefusalPanel) {
    const Purchase cases[] = {
        {"exactly 500 buys horse 5 and chooses it", 500, 0, "1 click clickonbuyhorsebutton 5\n", 0, "horse6",
         5},
        {"499 is refused", 499, 0, "1 click clickonbuyhorsebutton 5\n", 499, "", 0},
        {"horse 1 keeps the chosen horse", 600, 3, "1 click clickonbuyhorsebutton 1\n", 100, "horse2", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A directory of its own for each case, so that no coins or owned horses carry over from
        // the case before.
        TempDir dir;
        const auto prefs = dir.path() / "prefs.sqlite3";
        saved(prefs, {{"totalcoins", c.coins}, {"horseselected", c.chosen_horse}});
        auto r = menu(prefs, std::string("0.5 click horseshopbutton\n") + c.clicks + "1.5 dump\n");
        // An assertion that ends the test, since the checks below read dumps that a failed run
        // need not have made. Inside this loop it skips the remaining cases as well; the trace
        // above tells which case it was.
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const auto& d = r.at(1.5);
        EXPECT_EQ(d["prefs"]["totalcoins"], c.coins_after);
        EXPECT_EQ(d["prefs"]["horseselected"], c.chosen_after);
        EXPECT_TRUE(is_active(d, "horsename" + std::to_string(c.chosen_after)));
        const bool bought = *c.key != '\0';
        if (bought) {
            EXPECT_EQ(d["prefs"][c.key], 1);
        }
        // Walks every key from "horse2" to "horse8" and lets only the bought one exist. A refusal
        // must therefore leave the keys absent, not written as 0, unlike the archer selection,
        // whose refusal does write a 0.
        for (int i = 2; i <= 8; ++i) {
            const std::string key = "horse" + std::to_string(i);
            EXPECT_TRUE(key == c.key || !d["prefs"].contains(key)) << key;
        }
    }
}

TEST(EquipmentShop, TheRefusalPanelHidesTheBackButtonUntilItIsClosed) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    // One coin short of the price of 500, so the purchase at 1 s is refused. The dump at the same
    // second already shows the panel, because the click stands before it in the script.
    saved(prefs, {{"totalcoins", 499}});
    auto r = menu(prefs,
                  "0.5 click horseshopbutton\n1 click clickonbuyhorsebutton 3\n1 dump\n"
                  "1.2 click horsecoinendok\n1.2 dump\n1.4 click horsebackbutton\n1.4 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(is_active(r.at(1), "horsecoinend"));
    EXPECT_FALSE(is_active(r.at(1), "horsebackbutton"));
    EXPECT_TRUE(is_active(r.at(1.2), "horsebackbutton"));
    EXPECT_FALSE(is_active(r.at(1.2), "horsecoinend"));
    EXPECT_TRUE(is_active(r.at(1.4), "MainMenuPanel"));
    EXPECT_FALSE(is_active(r.at(1.4), "totalcoins"));  // the wallet's highlight goes with the shop
    // Every press of a horse buy button logs "horsebought", refused or not.
    EXPECT_TRUE(logged(r, "horse bought is0"));
}

TEST(EquipmentShop, BowAndArrowScreensSwitchCamerasAndShowTheItemInHandAndQuiver) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    // Exactly enough for the two purchases below: the bow takes the coins from 1000 to 500 and the
    // arrow from 500 to 0, so a charge made twice or left out shows up in one of the two totals.
    saved(prefs, {{"totalcoins", 1000}});
    auto r = menu(prefs,
                  "0.5 click bowshopbutton\n0.5 dump\n"
                  "0.6 click clickonbuybowbutton 2\n0.6 dump\n"
                  "0.7 click clickonbowselection 5\n0.8 click bowbackbutton\n0.8 dump\n"
                  "0.9 click bowshopbutton\n0.9 dump\n1 click bowbackbutton\n"
                  "1.1 click arrowshopbutton\n1.2 click clickonbuyarrowbutton 8\n1.2 dump\n"
                  "1.3 click arrowbackbutton\n1.3 dump\n",
                  1.5);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& open = r.at(0.5);
    EXPECT_TRUE(is_active(open, "bowselectioncamera"));
    EXPECT_FALSE(is_active(open, "mainmenucam"));
    EXPECT_TRUE(is_active(open, "bowinhand0"));
    EXPECT_TRUE(logged(r, "0"));  // "bowbought", the number alone

    // Bow item 2 is bow entry 1: "bow2", shown with bars 0.4 and 0.4.
    const auto& bought = r.at(0.6);
    // The bow and arrow buttons count from one, unlike the horse buttons: item 2 writes "bow2" and
    // shows entry 1, so the object names carry a number one lower than the key. In the same way
    // arrow item 8 writes "arrow8" and shows "quiver7".
    EXPECT_EQ(bought["prefs"]["bow2"], 1);
    EXPECT_EQ(bought["prefs"]["totalcoins"], 500);
    // The dump's number is narrowed to float before the comparison, as 0.4 has no exact binary
    // form and its float and double values differ.
    EXPECT_FLOAT_EQ(bought["sliders"]["upperbow"].get<float>(), 0.4f);
    EXPECT_FLOAT_EQ(bought["sliders"]["lowerbow"].get<float>(), 0.4f);
    EXPECT_TRUE(is_active(bought, "bowinhand1"));
    EXPECT_FALSE(is_active(bought, "bowlock1"));
    EXPECT_TRUE(is_active(bought, "bowlock2"));
    EXPECT_TRUE(logged(r, "bow bought is0"));

    // Going back must undo both halves of opening the screen: the main camera returns and the
    // object that carries the bow display is switched off.
    EXPECT_TRUE(is_active(r.at(0.8), "mainmenucam"));
    EXPECT_FALSE(is_active(r.at(0.8), "bowselectionobject"));
    // Reopened after looking at bow 5, the screen shows bow 0 again.
    EXPECT_TRUE(is_active(r.at(0.9), "bowinhand0"));
    // Bow 5 was only looked at, by the selection click at 0.7 s, and never bought. Opening the
    // screen again must drop that look, bars included: they are back at the 0.2 of entry 0.
    EXPECT_FALSE(is_active(r.at(0.9), "bowinhand5"));
    EXPECT_FLOAT_EQ(r.at(0.9)["sliders"]["upperbow"].get<float>(), 0.2f);

    // Arrow entry 7 passes 8.5: the bars end at 1 and show full.
    const auto& arrow = r.at(1.2);
    EXPECT_EQ(arrow["prefs"]["arrow8"], 1);
    EXPECT_EQ(arrow["prefs"]["totalcoins"], 0);
    EXPECT_EQ(arrow["sliders"]["upperarrow"], 1);
    EXPECT_EQ(arrow["sliders"]["lowerarrow"], 1);
    EXPECT_TRUE(is_active(arrow, "quiver7"));
    EXPECT_TRUE(is_active(arrow, "arrowselectioncamera"));
    EXPECT_FALSE(is_active(r.at(1.3), "arrowselectioncamera"));
    EXPECT_TRUE(is_active(r.at(1.3), "mainmenucam"));
}

TEST(EquipmentShop, AFreshShopStoresHorseZeroAndOpensOnIt) {
    TempDir dir;
    auto r = menu(dir.path() / "prefs.sqlite3", "0 dump\n0.5 click horseshopbutton\n0.5 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The dump at 0 comes before any click, so the choice is stored when the menu starts and does
    // not wait for the shop to be opened.
    EXPECT_EQ(r.at(0)["prefs"]["horseselected"], 0);
    EXPECT_TRUE(is_active(r.at(0.5), "horsename0"));
    EXPECT_TRUE(is_active(r.at(0.5), "horselock1"));
    // A fresh menu shows what a fresh install holds: no coins, and the first-run defaults' gems.
    EXPECT_EQ(r.at(0)["labels"]["Coinstext"], "0");
    EXPECT_EQ(r.at(0)["labels"]["gemstext"], "3");
}

// ---- the archer selection ----

TEST(ArcherSelection, AFreshInstallOwnsEntryZeroWithoutPaying) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    // A small odd sum makes a charge visible: entry 0 costs 0, so granting it on the first start
    // must leave all 70 coins in place.
    saved(prefs, {{"totalcoins", 70}});
    auto r = menu(prefs, "0 dump\n0.5 click playbutton\n1 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& p = r.at(0)["prefs"];
    EXPECT_EQ(p["HORSEUNLOCKED0"], 1);
    EXPECT_EQ(p["FIRSTTIME"], 1);
    EXPECT_EQ(p["ARCHERUNLOCK0"], 1);
    EXPECT_EQ(p["totalcoins"], 70);
    const auto& card = r.at(1);
    EXPECT_TRUE(is_active(card, "SelectedButton"));
    EXPECT_FALSE(is_active(card, "BuyButton"));
    EXPECT_EQ(card["labels"]["NameText"], "STEPPE RUNNER");
    EXPECT_EQ(card["labels"]["PriceText"], "0");
    EXPECT_FALSE(is_active(card, "Archer"));  // the bare horse shows while the panel is open
}

TEST(ArcherSelection, BuyingChargesThePriceAndSelectingChooses) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    // "FIRSTTIME" tells the selection that its first start is over, so the automatic first
    // purchase stays out of this test. The coins match the price of entry 2 exactly, which leaves
    // 0 after buying it and makes the later purchase of entry 4 a sure refusal.
    saved(prefs, {{"totalcoins", 1500}, {"FIRSTTIME", 1}, {"HORSEUNLOCKED0", 1}});
    auto r =
        menu(prefs,
             "0.5 click playbutton\n1 click SelectHorse 2\n1 dump\n1.1 click BuyButton\n1.1 dump\n"
             "1.2 click SelectButton\n1.2 dump\n1.3 click SelectHorse 4\n1.4 click BuyButton\n1.4 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(is_active(r.at(1), "LockeImg"));
    EXPECT_EQ(r.at(1)["labels"]["PriceText"], "1500");
    const auto& bought = r.at(1.1);
    EXPECT_EQ(bought["prefs"]["totalcoins"], 0);
    EXPECT_EQ(bought["prefs"]["HORSEUNLOCKED2"], 1);
    EXPECT_TRUE(is_active(bought, "SelectButton"));  // owned, not yet chosen
    // Buying alone must not choose the archer. The key may be absent or hold 0 at this point, and
    // the default given to value() accepts both; only the click on "SelectButton" turns it into 2.
    EXPECT_EQ(bought["prefs"].value("ARCHER", 0), 0);
    EXPECT_EQ(r.at(1.2)["prefs"]["ARCHER"], 2);
    EXPECT_TRUE(is_active(r.at(1.2), "SelectedButton"));
    // Refused: the notice opens and the entry's key is written 0.
    const auto& refused = r.at(1.4);
    EXPECT_TRUE(is_active(refused, "NotEnoughCoins"));
    EXPECT_EQ(refused["prefs"]["HORSEUNLOCKED4"], 0);
}

// Three things dress the same "menuhorse": the stored archer, the entry being browsed and the
// horse shop's coat. Entry 5 is looked at but not selected, so closing the panel must bring back
// the look of the stored entry 0. The dump waits until 1.6 s, half a second after the click, to
// see the settled state.
TEST(ArcherSelection, ABrowsedLookIsUndoneWhenThePanelClosesAndTheShopShowsItsOwnCoats) {
    TempDir dir;
    auto r = menu(dir.path() / "prefs.sqlite3",
                  "0 dump\n0.5 click playbutton\n1 click SelectHorse 5\n1 dump\n1.1 click horsebackbutton\n"
                  "1.6 dump\n1.7 click horseshopbutton\n1.7 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(0)["looks"]["menuhorse"], "steppe");  // entry 0's look, the stored choice
    EXPECT_EQ(r.at(1)["looks"]["menuhorse"], "roan");
    EXPECT_EQ(r.at(1.6)["looks"]["menuhorse"], "steppe");
    EXPECT_EQ(r.at(1.7)["looks"]["menuhorse"], "bay");  // the horse shop's coat 0
}

// ---- navigation ----

TEST(MenuNavigation, PopUpsSlideInTwoStepsAndBackWalksThePathBackwards) {
    TempDir dir;
    auto r = menu(dir.path() / "prefs.sqlite3",
                  "0.7 click playbutton\n0.75 dump\n0.95 dump\n1.2 dump\n"
                  "1.3 click nextbutton\n1.3 dump\n1.4 click Back\n1.4 dump\n"
                  "1.5 click horsebackbutton\n1.5 dump\n2 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Gives the tween when exactly one is running and a null value otherwise. Indexing that null
    // by key yields null again, so with no tween or with two the comparison fails with a readable
    // message. It returns a copy, which is why the results can be indexed directly as temporaries.
    auto only_tween = [](const json& d) { return d["tweens"].size() == 1 ? d["tweens"][0] : json(); };
    // Step 1: the main menu slides four screen widths to the left; step 2: the panel slides in.
    EXPECT_EQ(only_tween(r.at(0.75))["object"], "MainMenuPanel");
    EXPECT_EQ(only_tween(r.at(0.75))["to"], -4 * 1920);
    EXPECT_EQ(only_tween(r.at(0.95))["object"], "HorseSelectionPanel");
    EXPECT_EQ(only_tween(r.at(0.95))["to"], 0);
    EXPECT_TRUE(r.at(1.2)["tweens"].empty());
    // Forward again, and Back, with no slide at all.
    EXPECT_TRUE(is_active(r.at(1.3), "SceneSelectionPanel"));
    EXPECT_FALSE(is_active(r.at(1.3), "HorseSelectionPanel"));
    EXPECT_EQ(r.at(1.3)["labels"]["townbuttonlabel"], "Town");
    EXPECT_TRUE(is_active(r.at(1.4), "HorseSelectionPanel"));
    EXPECT_FALSE(is_active(r.at(1.4), "SceneSelectionPanel"));
    EXPECT_TRUE(r.at(1.4)["tweens"].empty());
    // Back on horse selection: the rider returns and the panel slides out, then the menu back in.
    EXPECT_TRUE(is_active(r.at(1.5), "Archer"));
    // Closing mirrors opening: the panel leaves to the opposite side, at plus four widths of 1920,
    // where the main menu had gone to minus four.
    EXPECT_EQ(only_tween(r.at(1.5))["object"], "HorseSelectionPanel");
    EXPECT_EQ(only_tween(r.at(1.5))["to"], 4 * 1920);
    EXPECT_FALSE(is_active(r.at(2), "HorseSelectionPanel"));
    EXPECT_TRUE(r.at(2)["tweens"].empty());
}

// Runs the clock of the run against the clock of the world. The run's time, "t", goes on while the
// advert is open; the frame number does not. Dumps of every frame around both events let the loop
// below pick the first frame of each.
TEST(MenuNavigation, ASceneButtonLoadsBehindTheLoadingPanelAndAsksForAnInterstitialFirst) {
    TempDir dir;
    auto r = menu(dir.path() / "prefs.sqlite3",
                  "0.5 click playbutton\n1 click nextbutton\n2 click LoadScene Town\n2 dump\n" +
                      dump_every_frame(2.02, 2.3) + "2.5 ad close\n" + dump_every_frame(2.5, 2.8),
                  2.9);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(is_active(r.at(2), "LoadingPanel"));
    // -1 stands for "not seen yet"; the tests for a value below zero keep the first dump that fits
    // and ignore the later ones.
    double asked = -1, arrived = -1;
    for (const auto& d : r.dumps) {
        if (d["ads"]["showing"] == "interstitial" && asked < 0) asked = d["t"];
        // Arrival is taken from the frame number and not from "t", which leaves out the time spent
        // behind the advert. The click at frame 119 plus 0.25 s, or 15 frames, gives frame 134,
        // although the advert is closed only at 2.5 s of the run.
        if (d["scene"] == "Town" && arrived < 0) arrived = d["frame"].get<double>() / 60;
    }
    // Clicked before the frame at 2 s, the menu's clock stood at 119/60 s. The request comes
    // 0.1 s later, while the menu still shows; the menu then stands still behind the advert, and
    // the load's last moments come once it is closed, by the world's own clock.
    const double clicked = 119.0 / 60;
    // The request is noticed at a frame, so it may come up to one frame after the 0.1 s are over:
    // between 2.0833 and 2.1 s here. The 1e-9 allows only for rounding in the divisions by 60.
    EXPECT_GE(asked, clicked + 0.1 - 1e-9);
    EXPECT_LE(asked, clicked + 0.1 + 1.0 / 60 + 1e-9);
    EXPECT_EQ(r.at(2.3)["scene"], "Menu");
    // The same frame number 0.2 s later shows that the world really stood still behind the advert,
    // and not merely that the load had not finished.
    EXPECT_EQ(r.at(2.3)["frame"], r.at(asked)["frame"]);
    EXPECT_NEAR(arrived, clicked + 0.25, 1e-9);
    std::vector<std::string> on_close;
    for (const auto& l : r.at(2.5)["log"]) on_close.push_back(l["text"]);
    EXPECT_EQ(std::count(on_close.begin(), on_close.end(), "Interstitial ad opening."), 1)
        << "the advert's events wait for the app to run again";
}

TEST(MenuNavigation, TheButtonPanelSlidesInAfterADelayAndExitAsksFirst) {
    TempDir dir;
    auto r = menu(dir.path() / "prefs.sqlite3",
                  "0 dump\n0.55 dump\n0.7 dump\n1 click exitbutton\n1.5 dump\n1.6 click exitno\n2 dump\n"
                  "2.1 click exitbutton\n2.6 click exityes\n",
                  10);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // A delay of 0.1 s and a duration of 0.5 s end the slide at about 0.6 s. The dumps at 0.55 and
    // 0.7 s lie on either side of that.
    const auto& first = r.at(0)["tweens"][0];
    EXPECT_EQ(first["object"], "MenuBtnPanel");
    EXPECT_EQ(first["to"], 0);
    EXPECT_EQ(first["duration"], 0.5);
    EXPECT_FLOAT_EQ(first["delay"].get<float>(), 0.1f);
    EXPECT_EQ(r.at(0.55)["tweens"].size(), 1u);
    EXPECT_TRUE(r.at(0.7)["tweens"].empty());
    EXPECT_TRUE(is_active(r.at(1.5), "ExitPanel"));
    EXPECT_FALSE(is_active(r.at(2), "ExitPanel"));
    // "Yes" quits: the run ends at 2.6 s, long before its 10.
    EXPECT_EQ(r.dumps.back()["t"], 2);
}

TEST(MenuNavigation, LeaderboardMoreGamesAndTheRewardedAdvertDoWhatExists) {
    TempDir dir;
    auto r = menu(dir.path() / "prefs.sqlite3",
                  "1 click leaderboardbutton\n1 click moregamesbutton\n1 click freecoinsbutton\n1 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Compares the whole list, so it also proves that the leaderboard and free coins buttons
    // opened no page. The expected address comes from default settings, the same that the run was
    // given.
    EXPECT_EQ(r.at(1)["opened"], json::array({scenes::MenuSettings{}.moreGamesUrl}));
    // Every button clicks.
    const auto& sounds = r.at(1)["sounds"];
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](const json& x) { return x["clip"] == "click"; }),
              3);
}

// ---- upgrades ----

TEST(Upgrades, TheFourthLevelGreysItsButtonAtOnce) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    // "isttime" at 2 marks the first run as done. Without it the menu would write its defaults
    // over the boost level of 4, as the FirstRun test of the deleted marker shows.
    saved(prefs, {{"isttime", 2}, {"totalcoins", 2600}, {"boosttime", 4}});
    std::string script = "0.5 click upgradesbutton\n0.5 dump\n";
    // Builds the times 0.6, 0.7 and 0.8 by appending one digit, which works only up to 9: a tenth
    // step would read 0.10 and come too early. The fourth click is written separately so that a
    // dump at the same moment can follow it.
    for (int i = 0; i < 3; ++i) script += "0." + std::to_string(6 + i) + " click clickonbuymagnet\n";
    script += "0.9 click clickonbuymagnet\n0.9 dump\n";
    auto r = menu(prefs, script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& open = r.at(0.5);
    EXPECT_EQ(open["buttons"]["buymagnetbutton"], true);
    EXPECT_EQ(open["buttons"]["buyboostbutton"], false);  // boost 4 greys out on opening
    EXPECT_TRUE(is_active(open, "booststar3"));
    EXPECT_FALSE(is_active(open, "magnetstar0"));
    EXPECT_TRUE(logged(r, "here"));
    const auto& four = r.at(0.9);
    EXPECT_EQ(four["prefs"]["magnetduration"], 4);
    // Each level adds 3 to "magnetdurations", so four levels make 12 from nothing stored. Each
    // costs 500, which takes the 2600 coins down to 600: enough for a fifth level, so the button
    // is grey because of the level and not for lack of money.
    EXPECT_EQ(four["prefs"]["magnetdurations"], 12);
    EXPECT_EQ(four["prefs"]["totalcoins"], 600);
    EXPECT_EQ(four["buttons"]["buymagnetbutton"], false);
    EXPECT_TRUE(is_active(four, "magnetstar3"));
}

// A saved value at the 32-bit limit stops there, as the coin counters do.
TEST(Upgrades, TheMagnetsSecondsStopAtTheLimit) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    // One below the limit, so that adding a level's 3 would overflow. No "isttime" is stored here,
    // so the first-run defaults are written too; they reset "magnetduration", which then goes from
    // 0 to 1, but leave "magnetdurations" as it was saved.
    saved(prefs, {{"totalcoins", 500}, {"magnetdurations", std::numeric_limits<std::int32_t>::max() - 1}});
    auto r = menu(prefs, "0.5 click upgradesbutton\n0.6 click clickonbuymagnet\n0.6 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(0.6)["prefs"]["magnetduration"], 1);
    EXPECT_EQ(r.at(0.6)["prefs"]["magnetdurations"], std::numeric_limits<std::int32_t>::max());
}

TEST(Upgrades, TooFewCoinsOpensTheNoticeAndChangesNothing) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    saved(prefs, {{"totalcoins", 499}});
    auto r = menu(prefs,
                  "0.5 click upgradesbutton\n0.6 click clickonbuyshield\n0.6 dump\n"
                  "0.7 click coinsendpanelok\n0.7 dump\n0.8 click upgradebackbutton\n0.8 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(is_active(r.at(0.6), "coinsendpanel"));
    EXPECT_TRUE(is_active(r.at(0.6), "upgradebackbutton"));  // unlike the shop's, back stays
    EXPECT_EQ(r.at(0.6)["prefs"]["totalcoins"], 499);
    // Reads 0 and not absent because the menu's first-run defaults wrote the key before the
    // refused click.
    EXPECT_EQ(r.at(0.6)["prefs"]["sheildtime"], 0);
    EXPECT_FALSE(is_active(r.at(0.7), "coinsendpanel"));
    EXPECT_FALSE(is_active(r.at(0.8), "UpgradePanel"));
}

// ---- the daily reward ----

TEST(DailyRewardCountdown, HoursAndMinutesTruncateWhileSecondsRound) {
    // Seconds are rounded on their own without a carry into the minutes, so 59.7 shows as 60
    // seconds and zero minutes. 86347 is 23 hours (82800), 59 minutes (3540) and 7 seconds. Hours
    // are not cut to two digits: 360000 seconds show as 100h.
    const std::pair<float, const char*> cases[] = {
        {86347.0f, "23h : 59m : 07s"}, {59.7f, "00h : 00m : 60s"}, {60.0f, "00h : 01m : 00s"},
        {9.5f, "00h : 00m : 10s"},     {0.4f, "00h : 00m : 00s"},  {360000.0f, "100h : 00m : 00s"},
    };
    for (auto [seconds, text] : cases) EXPECT_EQ(DailyReward::countdown(seconds), text) << seconds;
}

TEST(DailyReward, AFreshClaimPaysWritesTheMomentAndCountsDownTheWait) {
    TempDir dir;
    scenes::MenuSettings ten;
    // Ten seconds in place of a day's wait bring the end of the countdown into the run itself,
    // without moving the wall clock.
    ten.rewardSecondsToWait = 10;
    // Claimed before frame 60, so at the moment of frame 59 (59/60 s into the run).
    auto r = menu(dir.path() / "prefs.sqlite3",
                  "0.05 click dailyrewardbutton\n0.5 dump\n1 click claimbutton\n1 dump\n6 dump\n" +
                      dump_every_frame(10.95, 11.02),
                  11.1, ten);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.at(0.5)["labels"]["rewardtext"], "CLAIM REWARD");
    const auto& claimed = r.at(1);
    const int coins = claimed["prefs"]["totalcoins"];
    // The amount is drawn, so any of the five is accepted; the label further down is compared with
    // the amount that was really paid.
    EXPECT_TRUE(coins == 200 || coins == 400 || coins == 600 || coins == 800 || coins == 1000) << coins;
    EXPECT_EQ(claimed["prefs"]["day"], 1);
    // Ticks count 10,000,000 to the second, and the run's wall clock starts at the moment given
    // here. Multiplying before dividing matters in whole numbers: 590,000,000 / 60 gives
    // 9,833,333, while dividing first would lose 39 ticks and miss the stored value, which is
    // compared exactly as text.
    const auto at_claim = *engine::ticks_from_iso("2026-01-01T12:00:00") + 59 * 10'000'000ull / 60;
    EXPECT_EQ(claimed["prefs"]["LastRewarded"], std::to_string(at_claim));
    EXPECT_EQ(claimed["labels"]["rewardtext"], "00h : 00m : 10s");
    EXPECT_EQ(claimed["labels"]["Coinstext"], std::to_string(coins));
    const auto& sounds = claimed["sounds"];
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [](const json& x) { return x["clip"] == "coin"; }));
    EXPECT_TRUE(logged(r, "given rewarded :1"));
    EXPECT_TRUE(logged(r, "We got our 'Daily' Reward!"));
    EXPECT_EQ(r.at(6)["labels"]["rewardtext"], "00h : 00m : 05s");
    // Exactly 10,000 ms after the claim (frame 659) still counts; the frame after may claim.
    EXPECT_EQ(r.at(659.0 / 60)["labels"]["rewardtext"], "00h : 00m : 00s");
    EXPECT_EQ(r.at(660.0 / 60)["labels"]["rewardtext"], "CLAIM REWARD");
}

TEST(DailyReward, TheDayCounterRunsOneToSixThenZero) {
    TempDir dir;
    std::ostringstream script;
    // The stream's default six digits keep the computed times short, so that a sum such as 1 + 3 *
    // 0.2 is written as 1.6. Claims come every 0.2 s, and between two of them the clock jumps a
    // day and one second, just past the wait.
    script << "0.5 click dailyrewardbutton\n";
    for (int i = 0; i < 7; ++i)
        script << 1 + i * 0.2 << " click claimbutton\n" << 1.1 + i * 0.2 << " wallclock advance 86401\n";
    script << "3 dump\n";
    auto r = menu(dir.path() / "prefs.sqlite3", script.str(), 3, {});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> days;
    // Collects the day from each claim's log line in order; 16 is the length of the prefix. The
    // log is used because the store keeps only the last value, which after seven claims is 0
    // again.
    for (const auto& l : r.log_lines())
        if (l.rfind("given rewarded :", 0) == 0) days.push_back(l.substr(16));
    EXPECT_EQ(days, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "0"}));
    EXPECT_EQ(r.at(3)["prefs"]["day"], 0);
}

TEST(DailyReward, AClockSetBackBeforeTheLastClaimMakesTheRewardClaimable) {
    // One hour before the run's clock starts. A second into the run 3601 s have passed, and a day
    // less that is 82799 s, or 22h 59m 59s. In the second case the clock is put to one second
    // before this moment, so half a second later it is still earlier than the claim.
    const auto claimed = *engine::ticks_from_iso("2026-01-01T11:00:00");
    struct Case {
        const char* what;
        const char* stored;
        const char* script;
        const char* label;
    };
    const Case cases[] = {
        {"an hour and a second ago, a day's wait", "", "1 dump\n", "22h : 59m : 59s"},
        {"the clock put back before the claim", "", "0.5 wallclock set 2026-01-01T10:59:59\n1 dump\n",
         "CLAIM REWARD"},
        {"a stored moment that is not a number", "12x", "1 dump\n", "CLAIM REWARD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const auto p = d.path() / "prefs.sqlite3";
        saved(p, {}, {{"LastRewarded", *c.stored ? c.stored : std::to_string(claimed)}});
        auto r = menu(p, std::string("0.1 click dailyrewardbutton\n") + c.script, 1.5);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.at(1)["labels"]["rewardtext"], c.label);
    }
}

// ---- sound ----

TEST(MusicSwitches, SoundOffSilencesTheMusicThatStillPlays) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    // Both switches are saved as text, so they go in the second list and the integer list stays
    // empty.
    saved(prefs, {}, {{"sound", "off"}, {"music", "on"}});
    auto r = menu(prefs,
                  "0.1 dump\n0.5 click Open_PopUpPanel SettingsPanel\n1 click soundswitch\n1 dump\n"
                  "1.1 click musicswitch\n1.1 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& start = r.at(0.1);
    // Switching the sound off only takes the volume to 0: the music source is still listed as
    // playing, so the switch at 1 s brings it back by volume alone. The music switch is separate
    // and saves its own key.
    EXPECT_EQ(start["volume"], 0);
    EXPECT_EQ(start["sounds"][0]["source"], "music");
    EXPECT_EQ(start["sounds"][0]["clip"], "music");
    EXPECT_EQ(r.at(1)["volume"], 1);
    EXPECT_EQ(r.at(1)["prefs"]["sound"], "on");
    EXPECT_EQ(r.at(1.1)["prefs"]["music"], "off");
}

// ---- a fresh install ----

TEST(FirstRun, TheMenuSetsUpTheStoreSoALevelBoughtBeforeTheFirstRideIsKept) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    // The first launch: the daily reward (600 coins on seed 1), one boost level, then a ride.
    const std::string script =
        "0.05 dump\n0.1 click dailyrewardbutton\n1 click claimbutton\n1.2 click dailyclose\n"
        "2 click upgradesbutton\n2.5 click clickonbuyboost\n2.6 dump\n"
        "3 click playbutton\n3.5 click nextbutton\n4 click LoadScene Town\n4.5 ad close\n9 dump\n";
    auto r = run_game(prefs, {"--scene", "Menu", "--seconds", "9.1"}, script);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& fresh = r.at(0.05);
    EXPECT_EQ(fresh["labels"]["gemstext"], "3");
    EXPECT_EQ(fresh["prefs"]["isttime"], 2);
    // The claimed 600 coins pay for this level of 500. The ride that follows is the real check: if
    // the Town scene took itself for the first run, it would write the defaults again and put the
    // level back to 0.
    EXPECT_EQ(r.at(2.6)["prefs"]["boosttime"], 1);
    const auto& riding = r.at(9);
    ASSERT_EQ(riding["scene"], "Town");
    EXPECT_EQ(riding["prefs"]["boosttime"], 1);
    EXPECT_EQ(riding["prefs"]["totalgems"], 3);
}

TEST(FirstRun, DeletingOnlyTheMarkerWritesEveryDefaultAgainInTheMenu) {
    TempDir dir;
    const auto prefs = dir.path() / "prefs.sqlite3";
    // Saves values that all differ from the defaults but no "isttime". The marker alone decides,
    // so the menu must overwrite them: boost from 2 to 0, gems from 9 to 3.
    saved(prefs, {{"boosttime", 2}, {"magnetduration", 3}, {"sheildtime", 1}, {"totalgems", 9}});
    auto r = menu(prefs, "0.05 dump\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& p = r.at(0.05)["prefs"];
    for (const char* k : {"boosttime", "magnetduration", "sheildtime", "arrowbought", "bowbought",
                          "horsebought", "arrowselected", "bowselected", "showcap"})
        EXPECT_EQ(p[k], 0) << k;
    EXPECT_EQ(p["totalgems"], 3);
    EXPECT_EQ(r.at(0.05)["labels"]["gemstext"], "3");
}

TEST(MenuLabels, GemsAndTheBestDistanceFollowTheStoreEveryFrame) {
    // The world is built in this process on a store in memory, so that the test can write to the
    // store between two frames. Store and log are declared before the world that uses them and are
    // therefore destroyed after it.
    engine::MemoryPrefsStore prefs;
    engine::LogSink log(nullptr);
    engine::World world({}, prefs, log);
    app::register_scenes(world, {});
    world.load_now("Menu");
    world.frame(1.0 / 60);
    // Looks the object up at each call and reads its text as it is then. The name has to exist in
    // the loaded scene, because the result is used without a check.
    auto label = [&](const char* name) { return world.find(name)->get<platform::Text>()->text; };
    EXPECT_EQ(label("gemstext"), "3");
    EXPECT_EQ(label("besttext"), "BEST DISTANCE  0");
    // Another writer of the same store, as a run in this process is.
    prefs.set_int("totalgems", 41);
    prefs.set_int("heighestscore", 1234);
    // A single frame has to be enough for both labels to follow the new values.
    world.frame(1.0 / 60);
    EXPECT_EQ(label("gemstext"), "41");
    EXPECT_EQ(label("besttext"), "BEST DISTANCE  1234");
}

// ---- a whole loop ----

TEST(MenuLoop, MenuToTownGiveUpAndBackKeepsCoinsGemsAndTheBestDistance) {
    using K = scenes::StreetItem::Kind;
    scenes::TownSettings town;
    // Gives every segment the same coins and barrier, so the ride meets both whichever segments it
    // runs through. Both runs below get these settings.
    for (auto& seg : town.street.segments) seg = {{K::Coins, 0, 20, 5, 6}, {K::Block, 0, 80}};
    const std::string to_town =
        "0.5 click playbutton\n1 click nextbutton\n1.5 click LoadScene Town\n1.5 dump\n1.8 ad close\n";
    // The first ride finds when the rider meets the barrier.
    TempDir dir;
    // The probe has a store of its own, so the coins it collects do not reach the second run. Both
    // stores start with the same 700 coins and both scripts begin alike, so the second ride should
    // die at the moment the probe found.
    const auto probe_prefs = dir.path() / "probe.sqlite3";
    saved(probe_prefs, {{"totalcoins", 700}});
    auto probe = run_game(probe_prefs, {"--scene", "Menu", "--seconds", "20"},
                          to_town + testing_support::dumps_every(1.0 / 60, 2, 19), town);
    ASSERT_EQ(probe.exit_code, 0) << probe.err;
    EXPECT_TRUE(is_active(probe.at(1.5), "LoadingPanel"));
    double dead = -1;
    for (const auto& d : probe.dumps)
        if (dead < 0 && is_active(d, "deathpanel")) dead = d["t"];
    // Ends the test when no death was seen, since the script below is built from this time and -1
    // would put the click on "giveup" at 0 s.
    ASSERT_GT(dead, 0);

    const auto prefs = dir.path() / "prefs.sqlite3";
    saved(prefs, {{"totalcoins", 700}});
    std::ostringstream script;
    // Twelve digits, as `dead` is a multiple of a sixtieth: six would write 12.0166667 as 12.0167,
    // while the dump is later looked up by the full value of dead + 7.
    script << std::setprecision(12) << to_town << dead + 1 << " click giveup\n"
           << dead + 6.5 << " click finalmenu\n"
           << dead + 6.6 << " ad close\n"
           << dead + 7 << " dump\n";
    auto r =
        run_game(prefs, {"--scene", "Menu", "--seconds", std::to_string(dead + 7.5)}, script.str(), town);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto& back = r.at(dead + 7);
    EXPECT_EQ(back["scene"], "Menu");
    // Checks that the menu runs at normal speed again after the death and the way back.
    EXPECT_EQ(back["timescale"], 1);
    const int coins = back["prefs"]["totalcoins"];
    const int best = back["prefs"]["heighestscore"];
    EXPECT_GT(coins, 700);  // the purse came back with the street's coins in it
    EXPECT_GT(best, 0);
    // The labels are compared with the saved values of the same dump, so the menu must show the
    // new totals and not those from before the ride.
    EXPECT_EQ(back["labels"]["Coinstext"], std::to_string(coins));
    EXPECT_EQ(back["labels"]["gemstext"], "3");  // the first run's defaults
    EXPECT_EQ(back["labels"]["besttext"], "BEST DISTANCE  " + std::to_string(best));
}

}  // namespace
