// The option table as each way of launching meets it: the page's parameters become the options
// they stand for, each build refuses the options it does not know, and --help lists the desktop's.

#include "app/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;
using Args = std::vector<std::string>;

TEST(PageParameters, StandForTheirOptionsInThePagesOrder) {
    struct Case {
        Params params;
        Args args;
    };
    const Case cases[] = {
        {{{"scene", "Town"}, {"fixed", "1"}, {"seed", "3"}}, {"--scene", "Town", "--fixed", "--seed", "3"}},
        {{{"autopilot", "yes"}, {"giveup", "3"}, {"seconds", "5.5"}},
         {"--autopilot", "--give-up-at", "3", "--seconds", "5.5"}},
        // A flag set to 0 is off; a value is passed on as it is, for the options to judge.
        {{{"fixed", "0"}, {"autopilot", ""}, {"seed", "x"}}, {"--autopilot", "--seed", "x"}},
        // Parameters no option stands for, the options' own names included, are left alone.
        {{{"lang", "fr"}, {"", "1"}, {"read-only", "1"}, {"--seed", "3"}, {"dump-at", "1"}, {"fps", "30"}},
         {}},
        {{{"seed", "1"}, {"seed", "2"}}, {"--seed", "1", "--seed", "2"}},
    };
    for (const auto& c : cases) EXPECT_EQ(app::page_arguments(c.params), c.args);
}

TEST(OptionTable, EachBuildRefusesTheOptionsOfTheOther) {
    struct Case {
        app::Build build;
        Args args;
        std::size_t at;  // the argument refused
    };
    const Case cases[] = {
        {app::Build::browser, {"--seed", "2", "--headless"}, 2},
        {app::Build::browser, {"--help"}, 0},
        {app::Build::browser, {"--scene", "Town", "--prefs", "p"}, 2},
        {app::Build::desktop, {"--fixed"}, 0},
        {app::Build::desktop, {"--headless", "--read-only"}, 1},
        // A refused value is blamed on its option.
        {app::Build::browser, {"--fixed", "--give-up-at", "-1"}, 1},
    };
    for (const auto& c : cases) {
        app::Options o;
        const auto refused = app::parse_options(c.args, c.build, o);
        ASSERT_TRUE(refused) << c.args.back();
        EXPECT_EQ(refused->at, c.at) << c.args.back();
    }
    app::Options o;
    EXPECT_FALSE(app::parse_options({"--fixed", "--read-only", "--autopilot", "--seed", "7", "--scene",
                                     "Town", "--give-up-at", "3", "--seconds", "9", "--dump-at", "1"},
                                    app::Build::browser, o));
    EXPECT_TRUE(o.fixed && o.read_only && o.autopilot);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.scene, "Town");
    EXPECT_EQ(o.give_up_at, 3);
    EXPECT_EQ(o.seconds, 9);
    EXPECT_EQ(o.dump_at, std::vector<double>{1});
}

TEST(OptionTable, HelpListsEveryDesktopOptionOnceWithItsTextInOneColumn) {
    std::istringstream help(app::option_help());
    std::vector<std::string> listed;
    for (std::string line; std::getline(help, line);) {
        ASSERT_GT(line.size(), 22u) << line;
        EXPECT_EQ(line.substr(0, 2), "  ") << line;
        EXPECT_NE(line[22], ' ') << "the help starts at one column: " << line;
        EXPECT_EQ(line[21], ' ') << line;
        if (line[2] == '-') listed.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    std::vector<std::string> desktop;
    for (const auto& x : app::option_table())
        if (x.builds != app::Build::browser) desktop.emplace_back(x.name);
    EXPECT_EQ(listed, desktop);
}

}  // namespace

TEST(LaunchSeed, TheOneAskedForElseTheDefaultForAReplayElseADrawnOne) {
    struct Case {
        Args args;
        bool replays;
        std::uint64_t seed;
        bool drawn;
    };
    const Case cases[] = {
        {{}, false, 0xfeedbeef, true},
        {{}, true, 1, false},
        {{"--seed", "7"}, false, 7, false},
        {{"--seed", "7"}, true, 7, false},
        // Asking for the default is asking all the same.
        {{"--seed", "1"}, false, 1, false},
    };
    for (const auto& c : cases) {
        app::Options o;
        ASSERT_FALSE(app::parse_options(c.args, app::Build::both, o));
        const auto seed = app::launch_seed(o, c.replays, [] { return std::uint32_t{0xfeedbeef}; });
        EXPECT_EQ(seed.value, c.seed) << c.args.size() << c.replays;
        EXPECT_EQ(seed.drawn, c.drawn) << c.args.size() << c.replays;
    }
}
