// The sounds made in code: every clip the scenes name exists, none clicks at its edges or its
// loop seam, none clips, and the mix keeps the coin above the hooves and the music beneath.

#include "sound/clips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "support/gamerun.h"

namespace {

const std::map<std::string, sound::ClipData>& catalogue() {
    static const auto clips = [] {
        std::map<std::string, sound::ClipData> by_name;
        for (auto& c : sound::make_clips()) by_name.emplace(c.name, std::move(c));
        return by_name;
    }();
    return clips;
}

double peak(const sound::ClipData& c) {
    int p = 0;
    for (auto s : c.samples) p = std::max(p, std::abs(static_cast<int>(s)));
    return p / 32768.0;
}

double rms(const sound::ClipData& c) {
    double sum = 0;
    for (auto s : c.samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(c.samples.size())) / 32768.0;
}

double seconds(const sound::ClipData& c) {
    return static_cast<double>(c.samples.size()) / sound::kSampleRate;
}

// The largest step from one sample to the next inside the clip.
int largest_step(const sound::ClipData& c) {
    int step = 0;
    for (std::size_t i = 1; i < c.samples.size(); ++i)
        step = std::max(step, std::abs(c.samples[i] - c.samples[i - 1]));
    return step;
}

TEST(Clips, EveryClipTheGameNamesIsMadeAndSoundsCleanly) {
    struct Expect {
        const char* name;
        bool loop;
        double min_s, max_s;
    };
    const Expect expected[] = {
        {"coin", false, 0.2, 0.8},      {"pickable2", false, 0.2, 0.8}, {"horseturn", false, 0.1, 0.6},
        {"horsejump", false, 0.1, 0.8}, {"khur1", false, 0.05, 0.3},    {"khur2", false, 0.05, 0.3},
        {"khur3", false, 0.05, 0.3},    {"khur4", false, 0.05, 0.3},    {"horsewinning", false, 0.5, 2},
        {"running", true, 0.3, 3},      {"enemydeath", false, 0.2, 1},  {"deathsound", false, 0.4, 2},
        {"click", false, 0.01, 0.15},   {"music", true, 4, 30},
    };
    EXPECT_EQ(catalogue().size(), std::size(expected));
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        auto it = catalogue().find(e.name);
        ASSERT_NE(it, catalogue().end());
        const sound::ClipData& c = it->second;
        EXPECT_EQ(c.loop, e.loop);
        EXPECT_GE(seconds(c), e.min_s);
        EXPECT_LE(seconds(c), e.max_s);
        EXPECT_GT(peak(c), 0.2) << "audible";
        EXPECT_LT(peak(c), 0.75) << "headroom for several at once";
        if (c.loop) {
            // The seam is no rougher than the clip itself.
            EXPECT_LE(std::abs(c.samples.front() - c.samples.back()), largest_step(c));
        } else {
            EXPECT_LE(std::abs(c.samples.front()), 64) << "starts on silence";
            EXPECT_LE(std::abs(c.samples.back()), 64) << "ends on silence";
            // No step at the start: the first tenth of a millisecond is still near silence.
            int onset = 0;
            for (std::size_t i = 0; i < sound::kSampleRate / 10000; ++i)
                onset = std::max(onset, std::abs(static_cast<int>(c.samples[i])));
            EXPECT_LT(onset, 0.1 * peak(c) * 32768);
        }
    }
}

TEST(Clips, TheMixKeepsPickupsAboveTheHoovesAndTheMusicUnderneath) {
    const auto& c = catalogue();
    EXPECT_GT(rms(c.at("coin")), rms(c.at("running")));
    EXPECT_GT(rms(c.at("pickable2")), rms(c.at("running")));
    EXPECT_GT(peak(c.at("coin")), peak(c.at("khur1")));
    EXPECT_GT(rms(c.at("running")), rms(c.at("music")));
    EXPECT_GT(peak(c.at("deathsound")), peak(c.at("music")));
}

TEST(Clips, EverySoundTheScenesPlayHasAClip) {
    // The autopilot in "Town" turns, jumps, shoots, picks up and dies; the paddock horse steps,
    // jumps and ducks; the menu plays its music and clicks. All they play must be in the
    // catalogue, the loops included.
    struct Ride {
        const char* what;
        std::vector<std::string> args;
        std::string scenario;
        std::vector<std::string> must_play;
    };
    const Ride rides[] = {
        {"Town",
         {"--autopilot", "--give-up-at", "30", "--seconds", "45"},
         "4 dump\n45 dump\n",
         {"coin", "horseturn", "deathsound", "running"}},
        {"Paddock",
         {"--scene", "Paddock", "--seconds", "3"},
         "1 key left\n1.5 key up\n2 touch begin 500 500\n2.05 touch move 500 400\n2.1 touch end 500 400\n3 "
         "dump\n",
         {"horseturn", "horsejump"}},
        {"Menu",
         {"--scene", "Menu", "--seconds", "2"},
         "1 click settingsbutton\n2 dump\n",
         {"music", "click"}},
    };
    for (const Ride& ride : rides) {
        SCOPED_TRACE(ride.what);
        testing_support::TempDir dir;
        auto r = testing_support::run_game(dir.path() / "prefs.sqlite3", ride.args, ride.scenario);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::set<std::string> played;
        for (const auto& d : r.dumps) {
            for (const auto& s : d["sounds"]) played.insert(s["clip"].get<std::string>());
            for (const auto& s : d["loops"]) played.insert(s["clip"].get<std::string>());
        }
        for (const auto& name : ride.must_play) EXPECT_TRUE(played.count(name)) << "the ride played " << name;
        for (const auto& name : played) EXPECT_TRUE(catalogue().count(name)) << name;
    }
}

}  // namespace
