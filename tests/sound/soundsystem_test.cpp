// The game's sound as a player hears it: OpenAL Soft's wave-file writer records a short ride in
// real time, and the recording is read back. The writer is picked by a config file that
// ALSOFT_CONF names, read once per process: every recording of this process shares one file,
// and a ride with no device at all runs in a process of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "support/gamerun.h"

namespace {

namespace fs = std::filesystem;

struct Recording {
    int rate = 0;
    std::vector<float> mono;  // the channels averaged

    // The samples between two moments of the recording.
    std::vector<float> between(double from, double to) const {
        const auto clamp = [&](double t) {
            return std::min(mono.size(), static_cast<std::size_t>(std::max(0.0, t) * rate));
        };
        return {mono.begin() + static_cast<std::ptrdiff_t>(clamp(from)),
                mono.begin() + static_cast<std::ptrdiff_t>(clamp(to))};
    }
};

std::uint32_t u32(const std::string& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

std::uint16_t u16(const std::string& b, std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// Reads a RIFF WAVE file of 16-bit integer or 32-bit float samples, in the plain or the
// WAVE_FORMAT_EXTENSIBLE layout (whose sample kind sits in the first two bytes of its GUID).
Recording read_wave(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(in), {}};
    Recording r;
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        ADD_FAILURE() << path << " is no RIFF WAVE file";
        return r;
    }
    int channels = 0, bits = 0, kind = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id = b.substr(at, 4);
        const std::size_t size = u32(b, at + 4), body = at + 8;
        if (id == "fmt ") {
            kind = u16(b, body);
            channels = u16(b, body + 2);
            r.rate = static_cast<int>(u32(b, body + 4));
            bits = u16(b, body + 14);
            if (kind == 0xFFFE && size >= 40) kind = u16(b, body + 24);
        } else if (id == "data") {
            // A writer that stopped early leaves the size unwritten: the samples run to the end.
            const std::size_t end = size == 0 || body + size > b.size() ? b.size() : body + size;
            const std::size_t frame = static_cast<std::size_t>(channels * bits / 8);
            if (frame == 0 || !((kind == 1 && bits == 16) || (kind == 3 && bits == 32))) {
                ADD_FAILURE() << "unexpected sample format " << kind << "/" << bits;
                return r;
            }
            for (std::size_t f = body; f + frame <= end; f += frame) {
                float sum = 0;
                for (int c = 0; c < channels; ++c) {
                    const std::size_t s = f + static_cast<std::size_t>(c * bits / 8);
                    if (kind == 1) {
                        std::int16_t v;
                        std::memcpy(&v, b.data() + s, 2);
                        sum += static_cast<float>(v) / 32768.0f;
                    } else {
                        float v;
                        std::memcpy(&v, b.data() + s, 4);
                        sum += v;
                    }
                }
                r.mono.push_back(sum / static_cast<float>(channels));
            }
            return r;
        }
        at = body + size + (size & 1);
    }
    ADD_FAILURE() << path << " has no data chunk";
    return r;
}

double rms(const std::vector<float>& s) {
    double sum = 0;
    for (float v : s) sum += static_cast<double>(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
}

double peak(const std::vector<float>& s) {
    double p = 0;
    for (float v : s) p = std::max(p, static_cast<double>(std::abs(v)));
    return p;
}

// How strongly one frequency sounds in the samples (Goertzel), as an amplitude.
double tone(const std::vector<float>& s, double hz, int rate) {
    const double w = 2 * std::numbers::pi * hz / rate, k = 2 * std::cos(w);
    double a = 0, b = 0;
    for (float v : s) {
        const double next = v + k * a - b;
        b = a;
        a = next;
    }
    const double power = a * a + b * b - k * a * b;
    return s.empty() ? 0 : 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(s.size());
}

// The coin's second, longer note (E6).
constexpr double kCoinHz = 1318.51;

// Where OpenAL Soft writes this process's recordings.
const fs::path& wave_file() {
    static const fs::path file = [] {
        const fs::path dir = fs::temp_directory_path() / ("hoofshot-sound-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        const fs::path conf = dir / "alsoft.conf";
        std::ofstream(conf)
            << "[general]\ndrivers = wave\nchannels = stereo\nsample-type = int16\ndither = false\n"
               "frequency = 44100\n\n[wave]\nfile = "
            << (dir / "ride.wav").string() << "\n";
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
        return dir / "ride.wav";
    }();
    return file;
}

// "Town" with one thing in the middle lane of every segment, met about a second into the run (a
// coin), or at once (a block), and nothing else.
scenes::TownSettings town_with(scenes::StreetItem item) {
    scenes::TownSettings t;
    for (auto& seg : t.street.segments) seg = {item};
    return t;
}
const scenes::StreetItem kCoinAhead{scenes::StreetItem::Kind::Coins, 0, 60, 1, 6};
const scenes::StreetItem kBlockAhead{scenes::StreetItem::Kind::Block, 0, 20, 1, 6};

struct Ride {
    testing_support::GameRun game;
    Recording sound;
    double coin_at = -1;   // clock seconds of the frame that picked the coin up
    double death_at = -1;  // and of the crash
};

// A ride of `seconds` with a dump on every frame of the run, played with --sound and recorded.
Ride record(const std::string& scenario, double seconds, const scenes::StreetItem& ahead = kCoinAhead,
            const std::string& scene = "Town") {
    const fs::path& wav = wave_file();
    testing_support::TempDir dir;
    Ride ride;
    ride.game = testing_support::run_game(
        dir.path() / "prefs.sqlite3", {"--scene", scene, "--sound", "--seconds", std::to_string(seconds)},
        scenario + testing_support::dump_every_frame(2.9, seconds), town_with(ahead));
    EXPECT_EQ(ride.game.exit_code, 0) << ride.game.err;
    ride.sound = read_wave(wav);
    fs::remove(wav);
    for (const auto& d : ride.game.dumps)
        for (const auto& s : d["sounds"]) {
            if (s["clip"] == "coin" && ride.coin_at < 0) ride.coin_at = d["t"].get<double>();
            if (s["clip"] == "deathsound" && ride.death_at < 0) ride.death_at = d["t"].get<double>();
        }
    return ride;
}

TEST(WaveDriver, ACoinIsHeardAtItsMomentOverTheRunningLoop) {
    const Ride ride = record("", 5);
    const Recording& rec = ride.sound;
    ASSERT_EQ(rec.rate, 44100);
    ASSERT_GT(rec.mono.size(), static_cast<std::size_t>(4.5 * rec.rate)) << "the ride was recorded in full";
    ASSERT_GT(ride.coin_at, 3.5) << "the coin was picked up during the run";

    // The countdown is silent; once the rider is off, the running loop sounds.
    EXPECT_LT(peak(rec.between(0.5, 2.8)), 1e-3);
    const double running = rms(rec.between(3.4, ride.coin_at - 0.1));
    EXPECT_GT(running, 0.01) << "the running loop plays during the run";
    for (const auto& d : ride.game.dumps)
        if (d["t"].get<double>() > 3.3) {
            ASSERT_EQ(d["loops"].size(), 1u) << d["t"];
            EXPECT_EQ(d["loops"][0]["clip"], "running");
        }

    // The coin rings out at its moment (allowing the mixer's latency), not before.
    const double before = tone(rec.between(ride.coin_at - 0.6, ride.coin_at - 0.05), kCoinHz, rec.rate);
    const double at = tone(rec.between(ride.coin_at, ride.coin_at + 0.2), kCoinHz, rec.rate);
    EXPECT_GT(at, 0.02) << "the coin is audible";
    EXPECT_GT(at, 10 * before) << "and stands out of the hoof beats";
    // Its onset: the first 20 ms window after the pickup where the coin's note is strong.
    double onset = -1;
    for (double t = ride.coin_at - 0.1; t < ride.coin_at + 0.3 && onset < 0; t += 0.005)
        if (tone(rec.between(t, t + 0.02), kCoinHz, rec.rate) > at / 2) onset = t;
    EXPECT_GE(onset, ride.coin_at - 0.03);
    EXPECT_LE(onset, ride.coin_at + 0.15);
}

TEST(WaveDriver, TheGlobalVolumeAtZeroIsSilence) {
    // The run screen's sound button sets the global volume to 0 just after "GO!".
    const Ride ride = record("3.05 click soundonbutton\n", 5);
    const Recording& rec = ride.sound;
    ASSERT_GT(rec.mono.size(), static_cast<std::size_t>(4.5 * rec.rate));
    ASSERT_GT(ride.coin_at, 3.5) << "the coin was still played";
    const auto& last = ride.game.dumps.back();
    EXPECT_EQ(last["volume"], 0);
    EXPECT_EQ(last["loops"].size(), 1u) << "the running loop still plays, unheard";
    EXPECT_LT(peak(rec.between(3.2, 5)), 1e-4);
}

TEST(WaveDriver, TheAppFallsSilentBehindAFullScreenAdvert) {
    // The menu's music plays; a rewarded advert from the menu is up from 2 s until watched at 4 s.
    const Ride ride = record("2 click freecoinsbutton\n4 ad watch\n", 5, kCoinAhead, "Menu");
    const Recording& rec = ride.sound;
    ASSERT_GT(rec.mono.size(), static_cast<std::size_t>(4.5 * rec.rate));
    EXPECT_GT(rms(rec.between(1, 1.9)), 0.01) << "the music plays";
    EXPECT_LT(peak(rec.between(2.2, 3.9)), 1e-4);
    EXPECT_GT(rms(rec.between(4.2, 5)), 0.01) << "and plays on after the advert";
}

TEST(WaveDriver, ADisabledSourceFallsSilent) {
    // The crash disables the rider's running source: once the death sound has played out, nothing
    // sounds any more.
    const Ride ride = record("", 5.2, kBlockAhead);
    const Recording& rec = ride.sound;
    ASSERT_GT(ride.death_at, 3.2);
    ASSERT_LT(ride.death_at, 3.6) << "the block stands just ahead";
    EXPECT_GT(rms(rec.between(3.3, ride.death_at - 0.02)), 0.01) << "the running loop played until the crash";
    EXPECT_GT(rms(rec.between(ride.death_at, ride.death_at + 0.5)), 0.01) << "the death sound";
    EXPECT_LT(peak(rec.between(ride.death_at + 1.4, 5.2)), 1e-4);
    EXPECT_TRUE(ride.game.dumps.back()["loops"].empty());
}

TEST(WaveDriver, TheWindowPlaysTheRunsSound) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (scripts/test gives one)";
    const fs::path& wav = wave_file();
    testing_support::TempDir dir;
    const std::string command = "'" HOOFSHOT_BINARY "' --prefs '" + (dir.path() / "prefs.sqlite3").string() +
                                "' --scene Town --seconds 5 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Recording rec = read_wave(wav);
    fs::remove(wav);
    // The window's clock follows the frames it really took, and a slow frame gives at most 0.1 s:
    // the game may lag the recording, never lead it. So the countdown is the recording's start
    // and the run its last second or so, whatever the lag.
    // The device writes whole periods, so the file may end a few milliseconds short of the run.
    const double length = static_cast<double>(rec.mono.size()) / rec.rate;
    ASSERT_GT(length, 4.8);
    EXPECT_LT(peak(rec.between(0.3, 2.5)), 1e-3) << "the countdown is silent";
    EXPECT_GT(rms(rec.between(length - 1.2, length - 0.2)), 0.01) << "the run sounds";
}

TEST(SoundSystem, NoAudioDeviceIsNoErrorAndIsSaidOnce) {
    // ALSA with a configuration it cannot read has no device, as on a server without a sound
    // card: the libraries' own complaints stay out of the player's way.
    testing_support::TempDir dir;
    const fs::path conf = dir.path() / "alsoft.conf", asound = dir.path() / "asound.conf",
                   err = dir.path() / "err.txt";
    std::ofstream(conf) << "[general]\ndrivers = alsa\n";
    std::ofstream(asound) << "";
    const std::string command = "ALSA_CONFIG_PATH='" + asound.string() + "' ALSOFT_CONF='" + conf.string() +
                                "' '" HOOFSHOT_BINARY "' --headless --sound --prefs '" +
                                (dir.path() / "prefs.sqlite3").string() + "' --seconds 1 >/dev/null 2>'" +
                                err.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(err);
    int said = 0;
    for (std::string line; std::getline(in, line);) {
        said += line.find("no audio device") != std::string::npos;
        EXPECT_EQ(line.find("ALSA"), std::string::npos) << line;
        EXPECT_EQ(line.find("AL lib"), std::string::npos) << line;
    }
    EXPECT_EQ(said, 1);
}

}  // namespace
