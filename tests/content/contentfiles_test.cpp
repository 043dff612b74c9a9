// Every content file builds (a template is cloned), and everything it names exists: each binding
// resolves (the build stops on one that does not), each mesh a renderer shows is a shape of the
// mesh catalogue, each sprite a picture of the sprite catalogue, each clip a sound. The builder's
// errors name the file and line of the fault.

#include "content/contentfiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "actors/camerashake.h"
#include "content/componenttypes.h"
#include "content/contenterror.h"
#include "content/scenebuilder.h"
#include "content/scenefile.h"
#include "content/shapes.h"
#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "menu/archerselection.h"
#include "menu/dailyreward.h"
#include "menu/mainmenumanager.h"
#include "menu/menumanager.h"
#include "menu/powerups.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "promo/crosspromotiondatabase.h"
#include "render/atlas.h"
#include "render/meshlibrary.h"
#include "render/sprites.h"
#include "run/gamemanager.h"
#include "run/horsecontroller.h"
#include "scenes/advertising.h"
#include "scenes/menu.h"
#include "scenes/town.h"
#include "sound/clips.h"

namespace {

// The fixture pairs one world with one in-memory preference store, and GoogleTest makes both anew
// for each test, so saved numbers don't carry over. A test writes scene text, builds it into the
// shared world and looks at the objects by name. Faulty text goes through error_of instead, which
// builds in a throwaway world and hands back the error message for comparison.
class ContentFilesTest : public testing::Test {
protected:
    // The store and the log stand above the world because its initializer uses them: members are
    // constructed in declaration order and destroyed in reverse.
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{{}, prefs, log};

    // Static, with the world as a parameter, so a test can build into a world other than the
    // fixture's. Settings and pieces default to empty, and the pieces are taken by value so that
    // they can be moved into the builder while the caller keeps its own copy.
    static void build(engine::World& w, const std::string& name, const std::string& text,
                      const content::RunSettings& values = {}, content::Pieces pieces = {}) {
        content::SceneBuilder builder(w, content::ComponentTypes::game(), values, std::move(pieces));
        builder.build(content::parse_scene_file(name, text));
    }
    // Builds into the fixture's world. A test that calls this twice gives the objects different
    // names, since it looks them up by name afterwards.
    void build(const std::string& name, const std::string& text) { build(world, name, text); }
    // Each fault in a world of its own.
    std::string error_of(const std::string& text) {
        engine::World w{{}, prefs, log};
        try {
            build(w, "content/fault.scene", text);
        } catch (const content::ContentError& e) {
            return e.what();
        }
        // A build that succeeds returns this text, so the comparison with an expected error fails
        // with a readable difference.
        return "no error";
    }
};

// Pictures the UI batch draws as shapes of its own rather than from the atlas.
const std::set<std::string> kDrawnShapes{"coinbar", "deathpanel", "panel", "square", "loading"};

// Gathers the names the catalogues offer first, then builds each scene or clones each template in
// a fresh world and checks the objects that result against those names. The checks look at built
// objects rather than file text, so objects made by code are covered too.
TEST_F(ContentFilesTest, EveryFileBuildsAndNamesOnlyWhatExists) {
    std::set<std::string> meshes, clips;
    const render::MeshLibrary library(content::shapes().meshes);
    for (const auto& m : library.meshes()) meshes.insert(m.name);
    for (const auto& c : sound::make_clips()) clips.insert(c.name);
    render::Atlas atlas(2048, 2048);
    render::Sprites sprites;
    // Fatal, because the sprite lookups further down mean nothing unless the catalogue's pictures
    // were all drawn into the atlas.
    ASSERT_TRUE(sprites.draw(atlas, content::shapes().sprites));

    // A clip a file names is one of the list (the build stops on any other), and the sound
    // output makes every clip of the list.
    for (const std::string& clip : content::ContentFiles::instance().lines("clips.list"))
        EXPECT_TRUE(clips.count(clip)) << clip;
    // The files that name run settings, built with a fresh launch's.
    const std::map<std::string, content::RunSettings> values{
        {"menu.scene", scenes::menu_values({})}, {"advertising.scene", scenes::advertising_values({})}};
    const auto names = content::ContentFiles::instance().names();
    // With no names the loop below would run zero times and the test would pass without checking a
    // file.
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        const bool scene = name.ends_with(".scene");
        const bool clone = name.ends_with(".template");
        // Other content, such as clips.list, is neither built nor cloned, so it is passed over
        // here.
        if (!scene && !clone) continue;
        // Adds the file's name to a failure reported inside this pass of the loop.
        SCOPED_TRACE(name);
        // A world per file keeps one file's objects from being found, or checked again, while
        // another is being tested.
        engine::World w{{}, prefs, log};
        if (scene) {
            // The town's street, houses and figures are made by its code, at the file's [build] blocks.
            const scenes::TownSettings town;
            // A scene missing from the map is built with no settings, so a $NAME in it would stop
            // the build and show up here.
            const auto v = values.find(name);
            // The town's pieces are made for this same world, w, so the two must not be separated.
            // The expectation is not fatal: after a build that throws, the remaining files are
            // still tried.
            EXPECT_NO_THROW(build(w, "content/" + name, content::ContentFiles::instance().text(name),
                                  v == values.end() ? content::RunSettings{} : v->second,
                                  name == "town.scene" ? scenes::town_pieces(w, town) : content::Pieces{}));
        } else {
            // Templates are looked up without their suffix: coin.template has 13 characters, less
            // 9 for the suffix, which leaves coin.
            const auto* t =
                content::find_template(name.substr(0, name.size() - std::string(".template").size()));
            // Fatal, since the next line dereferences the template. It ends the whole test, not
            // just this pass of the loop.
            ASSERT_NE(t, nullptr);
            EXPECT_NO_THROW(w.clone(*t, {}, t->rotation));
        }
        for (const auto* o : w.objects()) {
            // A renderer's mesh name must be in the catalogue with no exceptions, unlike the
            // sprite check below.
            if (auto* m = o->get<platform::MeshRenderer>()) {
                EXPECT_TRUE(meshes.count(m->mesh)) << o->name();
            }
            // An image may name no sprite, and the shapes in kDrawnShapes are not expected in the
            // atlas, so both are left out of the lookup.
            if (auto* i = o->get<platform::Image>();
                i && !i->sprite.empty() && !kDrawnShapes.count(i->sprite)) {
                EXPECT_NE(sprites.find(i->sprite), nullptr) << o->name();
            }
        }
    }
    // And the pictures a script shows later: the promotion cards' and their dots.
    const auto& promotion = shipped_cross_promotion();
    // These pictures are held by the promotion data rather than by an Image in a built scene, so
    // the loop above can't reach them.
    std::vector<const platform::Sprite*> shown{promotion.Selected, promotion.Unselected};
    for (const auto& app : promotion.AppList) shown.push_back(app.AdImag);
    for (const auto* s : shown) EXPECT_NE(sprites.find(s->name), nullptr) << s->name;
}

// The town's file lays the segments' road and anchors, its street file says how long a segment
// is: a street of another length would overhang the road, so the build stops.
TEST_F(ContentFilesTest, TheTownStopsOnAStreetLongerOrShorterThanItsSegments) {
    // One length falls short and the other runs over, so a check that caught only streets that are
    // too long would not pass.
    for (const float length : {400.0f, 1201.0f}) {
        SCOPED_TRACE(length);
        engine::World w{{}, prefs, log};
        scenes::TownSettings town;
        // Just the setting changes. The scene text is the real town file, so the mismatch in
        // length is what stops the build.
        town.street.segment_length = length;
        try {
            build(w, "content/town.scene", content::ContentFiles::instance().text("town.scene"), {},
                  scenes::town_pieces(w, town));
            // Reached only when the build returns normally, which means the length check did not
            // fire.
            ADD_FAILURE() << "built";
        } catch (const std::exception& e) {
            // Looks for part of the message, so whatever is written around it may change without
            // breaking this test.
            EXPECT_NE(std::string(e.what()).find("trackone's anchor is not one street length"),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST_F(ContentFilesTest, NumbersReadBackExactlyAndUnsetFieldsKeepTheirDefaults) {
    build("content/t.scene",
          "[node name=\"street\"]\n[component type=\"treadmill\"]\nstart = 93.30000305\n"
          "[node name=\"label\" parent=\"street\"]\nposition = -64.784 1e-3 0.1\n"
          "[component type=\"Text\"]\nrect = 1 2 3 4\ntext = \"say \\\"hi\\\"\\n\"\n");
    const auto* street = world.find("street");
    ASSERT_NE(street, nullptr);
    const auto* label = world.find("label");
    // Exact equality rather than a tolerance: the number read from text must be the same float the
    // compiler makes of the literal. The next line does the same for exponent notation.
    EXPECT_EQ(label->local_position().x, -64.784f);
    EXPECT_EQ(label->local_position().y, 1e-3f);
    const auto* text = label->get<platform::Text>();
    // In the file the quotes and the line break are written as backslash escapes. Reading the
    // string turns them back into single characters.
    EXPECT_EQ(text->text, "say \"hi\"\n");
    EXPECT_EQ(text->font_size, 48);  // the class's default
    // The fourth number of a rect is its height.
    EXPECT_EQ(text->rect.height, 4);
}

// Each row is a small scene with one fault and the full message it must give. The messages are
// compared whole, so rewording one in the builder means changing its row here.
TEST_F(ContentFilesTest, AFaultIsNamedWithItsFileAndLine) {
    // The number rows mark the edges of what is accepted: a leading plus, an exponent without
    // digits, a second decimal point and nan are refused, and so is 1e39, because a float ends
    // near 3.4e38.
    const struct {
        const char* text;
        // An object that was never made, an object without the wanted component and a name shared
        // by two objects each have their own wording, so a file's author can tell them apart.
        const char* error;
    } cases[] = {
        {"[node name=\"a\"]\n[component type=\"treadmill\"]\nlenght = 3\n",
         "content/fault.scene:3: no field \"lenght\" in treadmill"},
        {"[node name=\"a\"]\n[component type=\"treadmill\"]\nstart = far\n",
         "content/fault.scene:3: treadmill.start (number) should be a number"},
        {"[node name=\"a\"]\n[component type=\"treadmill\"]\nstart = +3\n",
         "content/fault.scene:3: treadmill.start (number) should be a number"},
        {"[node name=\"a\"]\n[component type=\"treadmill\"]\nstart = 1e\n",
         "content/fault.scene:3: treadmill.start (number) should be a number"},
        {"[node name=\"a\"]\n[component type=\"treadmill\"]\nstart = 1e39\n",
         "content/fault.scene:3: treadmill.start (number) should be a number"},
        {"[node name=\"a\"]\n[component type=\"treadmill\"]\nstart = 1.5.2\n",
         "content/fault.scene:3: treadmill.start (number) should be a number"},
        {"[node name=\"a\"]\n[component type=\"treadmill\"]\nstart = nan\n",
         "content/fault.scene:3: treadmill.start (number) should be a number"},
        {"[node name=\"a\"]\n[component type=\"Collider\"]\nlayer = 1.5\n",
         "content/fault.scene:3: Collider.layer (whole number) should be a whole number"},
        {"[node name=\"a\"]\n\n[component type=\"paddockmanager\"]\ngameplay = @b\n",
         "content/fault.scene:4: paddockmanager.gameplay (object) should be an object the file has made "
         "before "
         "this line (no \"b\")"},
        {"[node name=\"a\"]\n[node name=\"b\"]\n[component type=\"paddockmanager\"]\nspeedtext = @a\n",
         "content/fault.scene:4: paddockmanager.speedtext (reference) should be @a to hold the field's kind "
         "of "
         "component"},
        {"[node name=\"a\"]\n[node name=\"a\"]\n[node name=\"b\" parent=\"a\"]\n",
         "content/fault.scene:3: the parent should be one object (\"a\" names 2)"},
        {"[node name=\"a\"]\n[component type=\"horsecontroller2\"]\nturn = neigh\n",
         "content/fault.scene:3: horsecontroller2.turn (clip) should be a clip of the catalogue (no "
         "\"neigh\")"},
        {"[node name=\"a\"]\n[component type=\"Wheel\"]\n",
         "content/fault.scene:2: no component type \"Wheel\""},
        {"[node name=\"a\"]\n[component type=\"Button\"]\non_click = @a paddockmanager.clickonpause\n",
         "content/fault.scene:3: @a holds no paddockmanager"},
        {"[node name=\"a\"]\n[component type=\"paddockmanager\"]\n[component type=\"Button\"]\n"
         "on_click = @a paddockmanager.fly\n",
         "content/fault.scene:4: no operation \"fly\" in paddockmanager"},
        {"[node name=\"a\"]\nposition 1 2 3\n", "content/fault.scene:2: a property is written key = value"},
        {"position = 1 2 3\n", "content/fault.scene:1: a property before any block"},
        {"[node name=\"a\"]\nposition = 1 2\n", "content/fault.scene:2: position should be three numbers"},
        {"[node name=\"a\"]\n[component type=\"GoogleAdMobController\"]\nBannerPosition = Left\n",
         "content/fault.scene:3: GoogleAdMobController.BannerPosition (name) should be one of Top Bottom "
         "TopLeft "
         "TopRight BottomLeft BottomRight Center"},
    };
    for (const auto& c : cases) {
        // The scene text is printed on failure because the rows have no names, and the remaining
        // rows still run.
        EXPECT_EQ(error_of(c.text), c.error) << c.text;
    }
}

// A label may end in a saved number, read as the scene is built; a key never saved reads 0.
TEST_F(ContentFilesTest, ALabelShowsTheNumberSavedUnderItsKey) {
    // Saved before the build, because the label takes the number at that moment.
    prefs.set_int("heighestscore", 1234);
    build("content/t.scene",
          "[node name=\"best\"]\n[component type=\"Text\"]\ntext = \"BEST DISTANCE  \"\n"
          "saved_number = \"heighestscore\"\n[node name=\"gems\"]\n[component type=\"Text\"]\n"
          "saved_number = \"totalgems\"\n");
    // The number is added straight after the text, so the two spaces at the end of the quoted
    // string are what separate them.
    EXPECT_EQ(world.find("best")->get<platform::Text>()->text, "BEST DISTANCE  1234");
    EXPECT_EQ(world.find("gems")->get<platform::Text>()->text, "0");
    // Two faults that don't depend on a saved value: the property on something other than a label,
    // and a key without quotes.
    EXPECT_EQ(error_of("[node name=\"a\"]\n[component type=\"Button\"]\nsaved_number = \"totalgems\"\n"),
              "content/fault.scene:3: saved_number is a label's");
    EXPECT_EQ(error_of("[node name=\"a\"]\n[component type=\"Text\"]\nsaved_number = totalgems\n"),
              "content/fault.scene:3: saved_number should be a key in double quotes");
}

// A list takes its values in order; an array exactly as many as it holds, "none" leaving a
// place empty.
TEST_F(ContentFilesTest, ListFieldsTakeTheirValuesInOrder) {
    build("content/t.scene",
          "[node name=\"s0\"]\n[node name=\"s1\"]\n[node name=\"s2\"]\n"
          "[node name=\"ups\"]\n[component type=\"powerups\"]\nmagnetstars = @s2 @s0 @s1\n"
          "[component type=\"mainmenumanager\"]\nhorselock = none @s1 @s1 @s1 @s1 @s1 @s1 @s2\n"
          "[component type=\"ArcherSelection\"]\nhorsecolor = zebra steppe\n");
    const auto* ups = world.find("ups");
    // The file lists s2, s0, s1 while the nodes were made as s0, s1, s2, so these checks tell the
    // file's order from the order of creation.
    const auto& stars = ups->get<powerups>()->magnetstars;
    ASSERT_EQ(stars.size(), 3u);
    EXPECT_EQ(stars[0], world.find("s2"));
    EXPECT_EQ(stars[2], world.find("s1"));
    EXPECT_TRUE(ups->get<powerups>()->booststars.empty());  // unset: the class's default
    // Eight values fill the eight places: one none, six times s1, then s2. The none still takes up
    // place 0, so s2 lands in place 7.
    const auto& locks = ups->get<mainmenumanager>()->horselock;
    EXPECT_EQ(locks[0], nullptr);
    EXPECT_EQ(locks[7], world.find("s2"));
    const auto& coats = ups->get<ArcherSelection>()->horsecolor;
    ASSERT_EQ(coats.size(), 2u);
    EXPECT_EQ(coats[0]->name, "zebra");

    // Two and nine values miss the required eight from either side. The third row has the right
    // count but a bad last name: zebra is accepted for horsecolor above, yet not for horseimages,
    // so the field decides which names are valid.
    const struct {
        const char* value;
        const char* error;
    } faults[] = {
        {"horselock = @s0 @s0", "mainmenumanager.horselock (list) should be 8 values"},
        {"horselock = @s0 @s0 @s0 @s0 @s0 @s0 @s0 @s0 @s0",
         "mainmenumanager.horselock (list) should be 8 values"},
        {"horseimages = none none none none none none none zebra",
         "mainmenumanager.horseimages (list) should be a look of the catalogue (no \"zebra\")"},
    };
    for (const auto& f : faults) {
        EXPECT_EQ(error_of(std::string("[node name=\"s0\"]\n[component type=\"mainmenumanager\"]\n") +
                           f.value + "\n"),
                  std::string("content/fault.scene:3: ") + f.error)
            << f.value;
    }
}

TEST_F(ContentFilesTest, ButtonsCallTheScriptsOperationsTheFileNames) {
    build("content/t.scene",
          "[node name=\"pm\"]\n[component type=\"paddockmanager\"]\n[node name=\"b\"]\n"
          "[component type=\"Button\"]\non_click = @pm paddockmanager.clickonpause\n"
          "on_click = @pm paddockmanager.MainMenu\n");
    // Both on_click lines stay bound: the second adds to the first instead of replacing it. The
    // operations are looked up by name and not run.
    const auto* b = world.find("b")->get<platform::Button>();
    EXPECT_TRUE(b->bound_to("clickonpause"));
    EXPECT_TRUE(b->bound_to("MainMenu"));

    // An operation's argument is read as its parameter's type: a panel, a scene's name.
    build("content/m.scene",
          "[node name=\"mm\"]\n[component type=\"MenuManager\"]\n[node name=\"exitpanel\"]\n"
          "[node name=\"c\"]\n[component type=\"Button\"]\n"
          "on_click = @mm MenuManager.Open_PopUpPanel @exitpanel\n"
          "on_click = @mm MenuManager.LoadScene \"Town\"\n");
    // The panel's node is written before the button, because a reference can name only an object
    // already made.
    const auto* c = world.find("c")->get<platform::Button>();
    EXPECT_TRUE(c->bound_to("Open_PopUpPanel"));
    EXPECT_TRUE(c->bound_to("LoadScene"));
}

// A `$NAME` value is the run's: a field's or an operation's argument, read as if the file held it.
TEST_F(ContentFilesTest, RunSettingsStandInForTheValuesTheFileNames) {
    // Setting values are written as file text: a number stays bare, while a string goes through
    // quoted(), which is needed here because the address contains quotes and a backslash.
    const content::RunSettings values{{"wait", "90"}, {"url", content::quoted("https://x/?a=\"b\\c\"")}};
    build(world, "content/t.scene",
          "[node name=\"mm\"]\n[component type=\"MenuManager\"]\n[component type=\"DailyReward\"]\n"
          "secondsToWait = $wait\n[node name=\"more\"]\n[component type=\"Button\"]\n"
          "on_click = @mm MenuManager.MoreLink $url\n[component type=\"Text\" node=\"mm\"]\ntext = $url\n",
          values);
    const auto* mm = world.find("mm");
    EXPECT_EQ(mm->get<DailyReward>()->secondsToWait, 90);
    EXPECT_TRUE(world.find("more")->get<platform::Button>()->bound_to("MoreLink"));
    EXPECT_EQ(mm->get<platform::Text>()->text, "https://x/?a=\"b\\c\"");  // quoted() reads back as it was
    // The same name fails here because error_of builds with no settings.
    EXPECT_EQ(error_of("[node name=\"a\"]\n[component type=\"DailyReward\"]\nsecondsToWait = $wait\n"),
              "content/fault.scene:3: no run setting \"wait\"");
}

// [each] reaches every button under the node, however deep; [rectangles] lays out everything
// under it from the widgets' rects, leaving alone what has rectangles of its own.
TEST_F(ContentFilesTest, EachAndRectanglesReachEverythingUnderANode) {
    build("content/t.scene",
          "[node name=\"pm\"]\n[component type=\"paddockmanager\"]\n"
          "[node name=\"Canvas\"]\n[node name=\"panel\" parent=\"Canvas\"]\n"
          "[node name=\"b\" parent=\"Canvas/panel\"]\n[component type=\"Button\"]\nrect = 100 50 20 10\n"
          "[node name=\"blabel\" parent=\"Canvas/panel/b\"]\n[component type=\"Text\"]\nrect = 104 52 12 6\n"
          "[node name=\"own\" parent=\"Canvas\"]\n[component type=\"RectTransform\"]\nposition = 7 8\n"
          "[node name=\"inside\" parent=\"Canvas/own\"]\n[component type=\"Button\"]\nrect = 1 1 1 1\n"
          "[node name=\"outside\"]\n[component type=\"Button\"]\n"
          "[each type=\"Button\" under=\"Canvas\"]\non_click = @pm paddockmanager.clickonpause\n"
          "[rectangles under=\"Canvas\"]\n");
    // One button sits inside a panel and the other under a node with its own rectangle. Both lie
    // below Canvas, so both get the call, while the button outside it does not.
    for (const char* name : {"b", "inside"})
        EXPECT_TRUE(world.find(name)->get<platform::Button>()->bound_to("clickonpause")) << name;
    EXPECT_FALSE(world.find("outside")->get<platform::Button>()->bound_to("clickonpause"));

    // The block works on what lies under the named node and gives the node itself no rectangle.
    EXPECT_EQ(world.find("Canvas")->get<platform::RectTransform>(), nullptr);
    // A panel on the screen: the whole reference canvas, in the middle, scaled to fit.
    const auto* panel = world.find("panel")->get<platform::RectTransform>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->fit);
    EXPECT_EQ(panel->size.x, 1920);
    EXPECT_EQ(panel->anchor.x, 0.5f);
    const auto* b = world.find("b")->get<platform::RectTransform>();
    // The rect is 100 50 20 10. The panel above has no widget rect to subtract, so x stays 100,
    // and the height 10 becomes size.y.
    EXPECT_EQ(b->position.x, 100);
    EXPECT_EQ(b->size.y, 10);
    const auto* label = world.find("blabel")->get<platform::RectTransform>();
    // The label's rect starts at 104 52 and its parent button's at 100 50, which leaves 4 and 2.
    EXPECT_EQ(label->position.x, 4);  // from its parent widget's corner
    EXPECT_EQ(label->position.y, 2);
    // A rectangle written in the file is kept, and the block also stops there: the button inside
    // it gets none, although it has a widget rect.
    EXPECT_EQ(world.find("own")->get<platform::RectTransform>()->position.x, 7);
    EXPECT_EQ(world.find("inside")->get<platform::RectTransform>(), nullptr);

    EXPECT_EQ(error_of("[node name=\"a\"]\n[each type=\"Button\"]\n"),
              "content/fault.scene:2: each is written [each type=\"TYPE\" under=\"PATH\"]");
    EXPECT_EQ(error_of("[node name=\"Canvas\"]\n[rectangles under=\"Canvas\"]\nfill = hud\n"),
              "content/fault.scene:3: rectangles takes only spread = NAMES");
    EXPECT_EQ(error_of("[rectangles under=\"Canvas\"]\n"),
              "content/fault.scene:1: under should be an object the file has made before this line (no "
              "\"Canvas\")");
}

// The run flow and the rider controller keep copies of the same track; one block sets both, a
// list of "@PATH*" taking every object the path names, or none.
TEST_F(ContentFilesTest, OneFieldsBlockSetsTheSameValuesOnEveryScriptItNames) {
    build("content/t.scene",
          "[node name=\"seg\"]\n[node name=\"enemymarker\" parent=\"seg\"]\n"
          "[node name=\"enemymarker\" parent=\"seg\"]\n[node name=\"coins\" parent=\"seg\"]\n"
          "[node name=\"gm\"]\n[component type=\"gamemanager\"]\n"
          "[node name=\"rider\"]\n[component type=\"horsecontroller\"]\n"
          "[fields type=\"gamemanager horsecontroller\" node=\"gm rider\"]\n"
          "trackoneenemies = @seg/enemymarker*\ntracktwoenemies = @seg/nobody*\n"
          "trackonecoins = @seg/coins\ncoin = coin\n");
    const auto* gm = world.find("gm")->get<gamemanager>();
    const auto* hc = world.find("rider")->get<horsecontroller>();
    // The children are in the file's order: the two markers at 0 and 1, the coins object at 2.
    const auto& seg = world.find("seg")->children();
    ASSERT_EQ(gm->trackoneenemies.size(), 2u);
    EXPECT_EQ(gm->trackoneenemies[0], seg[0]);
    EXPECT_EQ(gm->trackoneenemies[1], seg[1]);
    EXPECT_EQ(hc->trackoneenemies, gm->trackoneenemies);
    // A starred path that matches nothing gives an empty list and not an error.
    EXPECT_TRUE(hc->tracktwoenemies.empty());
    EXPECT_EQ(hc->trackonecoins, seg[2]);
    EXPECT_EQ(gm->trackonecoins, seg[2]);
    // Checked against null first, since two unset fields would also compare equal on the next
    // line.
    EXPECT_NE(gm->coin, nullptr);
    EXPECT_EQ(hc->coin, gm->coin);

    // Types and nodes are paired by position, gamemanager with gm and horsecontroller with rider,
    // so the counts must match.
    EXPECT_EQ(error_of("[node name=\"gm\"]\n[component type=\"gamemanager\"]\n"
                       "[fields type=\"gamemanager horsecontroller\" node=\"gm\"]\n"),
              "content/fault.scene:3: fields name as many nodes as types (2 types, 1 nodes)");
    // Here the counts match, but the block only sets fields. It does not add the component that
    // rider lacks.
    EXPECT_EQ(error_of("[node name=\"gm\"]\n[component type=\"gamemanager\"]\n[node name=\"rider\"]\n"
                       "[fields type=\"gamemanager horsecontroller\" node=\"gm rider\"]\n"),
              "content/fault.scene:4: the node holds no horsecontroller yet");
}

// A [build] block runs a piece of the scene's code on the object it names; what the piece made
// may be named by the lines after it.
TEST_F(ContentFilesTest, ABuildBlockRunsTheScenesCodeAndItsObjectsAreNamedAfterIt) {
    content::Pieces pieces;
    // Makes three children with the same name, so the starred path in the scene has several
    // objects to gather.
    pieces["markers"] = [](platform::SceneObject& seg) {
        for (int i = 0; i < 3; ++i) seg.runtime().scene().create("enemymarker", &seg);
    };
    // Stands for a piece that refuses its object. What it throws is a standard exception, not a
    // content error.
    pieces["picky"] = [](platform::SceneObject&) { throw std::invalid_argument("a segment to lay"); };
    build(world, "content/t.scene",
          "[node name=\"seg\"]\n[build name=\"markers\" node=\"seg\"]\n"
          "[node name=\"gm\"]\n[component type=\"gamemanager\"]\ntrackoneenemies = @seg/enemymarker*\n",
          {}, pieces);
    const auto* seg = world.find("seg");
    const auto& markers = world.find("gm")->get<gamemanager>()->trackoneenemies;
    ASSERT_EQ(markers.size(), 3u);
    // The path is resolved after the piece has run, and it yields the markers in the order they
    // were created.
    EXPECT_EQ(markers, seg->children());

    // Does the same as error_of but passes the pieces along, so a failure can't be blamed on an
    // empty set of them.
    auto fault = [&](const std::string& text) {
        engine::World w{{}, prefs, log};
        try {
            build(w, "content/fault.scene", text, {}, pieces);
        } catch (const content::ContentError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(fault("[node name=\"seg\"]\n[build name=\"houses\" node=\"seg\"]\n"),
              "content/fault.scene:2: no piece \"houses\" in this scene's code");
    // The builder turns the piece's exception into a content error, keeping its text and putting
    // the build block's file and line in front.
    EXPECT_EQ(fault("[node name=\"seg\"]\n\n[build name=\"picky\" node=\"seg\"]\n"),
              "content/fault.scene:3: a segment to lay");
    EXPECT_EQ(fault("[build name=\"markers\" node=\"seg\"]\n"),
              "content/fault.scene:1: the node should be an object the file has made before this line (no "
              "\"seg\")");
}

// An animator's clip events call script operations; buttons may show an object as well as hide
// it; a script may start switched off, and an object may be turned to look at a point.
TEST_F(ContentFilesTest, EventsListenersAndSwitchesTheTownUses) {
    // The event line comes in a later fields block because it refers to the bow, which must exist
    // by then, and the bow is itself a child of the animated node.
    build("content/t.scene",
          "[node name=\"man\"]\n[component type=\"Animator\" graph=\"archer\"]\n"
          "[node name=\"bow\" parent=\"man\"]\n[component type=\"archerbow\"]\n"
          "[node name=\"dummy\" parent=\"man/bow\"]\nactive = false\n"
          "[fields type=\"archerbow\" node=\"man/bow\"]\narrowdummy = @man/bow/dummy\n"
          "[fields type=\"Animator\" node=\"man\"]\non_event = showarrow @man/bow archerbow.showarrow\n"
          "[node name=\"panel\"]\nactive = false\n"
          "[node name=\"quit\"]\n[component type=\"Button\"]\non_click_show = @panel showpanel\n"
          "[component type=\"camerashake\"]\nenabled = false\n"
          "[node name=\"cam\"]\nposition = 9 5 5\nlook_at = 0 4.4 0\n");
    auto* man = world.find("man")->get<platform::Animator>();
    // Both flags are set to bring the animator to the clip that carries the showarrow event.
    man->set_bool("start", true);
    man->set_bool("shoot", true);
    platform::SceneObject* dummy = world.find("man")->find_child("bow")->find_child("dummy");
    // Steps of 0.05, at most ten, so up to 0.5 in total. The limit makes an event that never fires
    // fail the check below instead of looping forever.
    for (int i = 0; i < 10 && !dummy->active_self(); ++i) man->advance(0.05f);
    EXPECT_TRUE(dummy->active_self());

    auto* quit = world.find("quit");
    EXPECT_TRUE(quit->get<platform::Button>()->bound_to("showpanel"));
    EXPECT_FALSE(quit->get<camerashake>()->enabled());
    const platform::Vec3 forward = world.find("cam")->local_rotation() * platform::Vec3{0, 0, 1};
    // From 9 5 5 to 0 4.4 0 the direction is -9, -0.6, -5. Its length is the root of 81 + 0.36 +
    // 25, about 10.31, so x comes to about -0.873. A tolerance is used because the value has
    // passed through a rotation.
    EXPECT_NEAR(forward.x, -9 / std::sqrt(81.0f + 0.36f + 25), 1e-5);

    // An event's argument is checked against the operation's parameter while the file is read, so
    // the word is refused before the animator ever plays.
    EXPECT_EQ(
        error_of(
            "[node name=\"h\"]\n[component type=\"Animator\" graph=\"horse\"]\n"
            "[component type=\"horsesounds\"]\n"
            "[fields type=\"Animator\" node=\"h\"]\non_event = playkhur1 @h horsesounds.playkhur1 loud\n"),
        "content/fault.scene:5: playkhur1's argument should be a number");
    EXPECT_EQ(error_of("[node name=\"a\"]\n[component type=\"Text\"]\nenabled = false\n"),
              "content/fault.scene:3: only a script or a sound source is switched off in a file");
}

}  // namespace
