// Scenario scripts: what a line may say, and how a bad one is reported.

#include "backends/headless/scenario.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using headless::Command;
using headless::parse_scenario;

// Eight lines go in and six commands come out: the comment line and the blank one yield nothing,
// and the trailing comment after "key l" is dropped. The swipe at 2 stands before both commands at
// 1, so plain file order would fail here.
TEST(Scenario, ReadsEveryCommandAndKeepsTimeOrder) {
    std::istringstream in(
        "# a comment\n"
        "2 swipe up-left\n"
        "1 key l   # trailing comment\n"
        "\n"
        "1 touch begin 10 20.5\n"
        "3 click clickonpause\n"
        "4 dump\n"
        "5 quit\n");
    std::string error;
    auto commands = parse_scenario(in, error);
    // A refused script gives a result that tests false, so the test has to stop here, printing the
    // parser's message, before anything is dereferenced.
    ASSERT_TRUE(commands) << error;
    ASSERT_EQ(commands->size(), 6u);
    // By time the order is key 1, touch 1, swipe 2, click 3, dump 4, quit 5, so the swipe written
    // first is found at index 2.
    EXPECT_EQ((*commands)[0].kind, Command::Kind::Key);
    EXPECT_EQ((*commands)[0].key, platform::Key::L);
    EXPECT_EQ((*commands)[1].kind, Command::Kind::Touch);  // same time: file order kept
    EXPECT_FLOAT_EQ((*commands)[1].y, 20.5f);
    EXPECT_EQ((*commands)[2].direction, platform::SwipeDirection::UpLeft);
    EXPECT_EQ((*commands)[3].name, "clickonpause");
    EXPECT_EQ((*commands)[5].kind, Command::Kind::Quit);
}

TEST(Scenario, ABadLineIsReportedWithItsNumber) {
    using namespace std::string_literals;
    // The line is a std::string because two cases hold a NUL: the s suffix keeps the literal's
    // full length, where a plain C string would end at that byte. Columns count from 1, so in "1
    // du\0mp" the NUL is at column 5.
    const std::pair<std::string, const char*> cases[] = {
        {"soon swipe left", "line 2: expected a time in seconds"},
        {"1 swipe sideways", "line 2: unknown swipe direction"},
        {"1 key space", "line 2: unknown key"},
        {"1 touch press 1 2", "line 2: unknown touch phase"},
        {"1 touch begin x 2", "line 2: touch needs numeric X and Y"},
        {"1 touch begin 1e40 2", "line 2: touch X and Y must be finite"},
        {"1 touch begin 1 nan", "line 2: touch X and Y must be finite"},
        {"1 click", "line 2: click takes a name"},
        {"1 click LoadScene Town now", "line 2: click takes a name"},
        {"1 wallclock", "line 2: wallclock takes set"},
        {"1 wallclock set 2026-02-29T09:00:00", "line 2: wallclock set needs a local time"},
        {"1 wallclock set 2026-12-24 09:30:00", "line 2: wallclock takes set"},
        {"1 wallclock set 2026-12-24T24:00:00", "line 2: wallclock set needs a local time"},
        {"1 wallclock advance soon", "line 2: wallclock advance needs seconds"},
        {"1 wallclock advance inf", "line 2: wallclock advance needs seconds"},
        {"1 wallclock advance 3e12", "line 2: wallclock advance needs seconds"},
        {"1 dump now", "line 2: dump takes no arguments"},
        {"1 jump", "line 2: unknown command"},
        {"-1 dump", "line 2: expected a time in seconds"},
        {"1", "line 2: missing command"},
        // Times that name no frame: their frame number would overflow, or they are not numbers.
        {"1e300 quit", "line 2: expected a time in seconds from 0 to 1000000"},
        {"1000000.5 dump", "line 2: expected a time in seconds"},
        {"inf dump", "line 2: expected a time in seconds"},
        {"nan dump", "line 2: expected a time in seconds"},
        {"1 du\0mp"s, "line 2: a NUL byte at column 5"},
        {"# a comment with \0 in it"s, "line 2: a NUL byte at column 18"},
    };
    for (const auto& [line, message] : cases) {
        std::istringstream in("0 dump\n" + line + "\n");
        std::string error;
        EXPECT_FALSE(parse_scenario(in, error)) << line;
        // rfind from position 0 matches only a prefix, so a case may give just the start of its
        // message, as most of the time errors do.
        EXPECT_EQ(error.rfind(message, 0), 0u) << line << " -> " << error;
    }
}

// The upper limit is inclusive: 1000000 passes, while 1000000.5 is refused among the bad lines
// above.
TEST(Scenario, TheLatestTimeIsAccepted) {
    std::istringstream in("1000000 dump\n");
    std::string error;
    auto commands = parse_scenario(in, error);
    ASSERT_TRUE(commands) << error;
    EXPECT_EQ(commands->front().at, 1'000'000);
}

}  // namespace
