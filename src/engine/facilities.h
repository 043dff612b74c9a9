#pragma once
// The smaller facilities behind platform/: the log, sound, rendering state, screen and app.
// Headless they record what happened, so a scenario dump can show it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/clock.h"
#include "engine/sidefile.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace engine {

// Safe to write from any thread: the SDKs' worker threads log too.
class LogSink final : public platform::Log {
public:
    struct Line {
        bool error;
        std::string text;
    };
    // Lines go to `echo` (stderr by default, none when null) and, once a file is open, to it too.
    explicit LogSink(std::ostream* echo);
    // Anything but a regular file at `path` is refused with one error line, and the lines go on
    // without a file.
    void open_file(const std::filesystem::path& path);

    void info(std::string_view line) override { write(false, line); }
    void error(std::string_view line) override { write(true, line); }

    // Lines written since the last call.
    std::vector<Line> take_recent();

private:
    void write(bool error, std::string_view line);
    std::mutex mutex_;
    std::ostream* echo_;
    SideFile file_;
    std::vector<Line> recent_;
};

// The global volume, what was played for the dump, and what a sound output needs to play it.
class AudioMixer final : public platform::Audio {
public:
    struct Played {
        std::string source;  // the scene object's name
        std::string clip;
        float volume;
    };
    struct OneShot {
        std::string clip;
        float volume;  // the source's volume times the call's scale
    };
    // A source whose object is live; the serial is new each time it comes live, so an output
    // never mistakes a new source for one that went.
    struct LiveSource {
        const platform::AudioSource* source;
        std::uint64_t serial;
    };

    float volume() const override { return volume_; }
    void set_volume(float v) override { volume_ = v; }

    // What the dump shows: every play and one-shot since the last call.
    void record(std::string source, std::string clip, float volume);
    std::vector<Played> take_recent();

    // One-shots are kept for an output only once it listens, so a run without one keeps nothing.
    void listen() { listening_ = true; }
    void queue_one_shot(std::string clip, float volume);
    std::vector<OneShot> take_one_shots() { return std::exchange(one_shots_, {}); }

    void add_source(const platform::AudioSource& source);
    void remove_source(const platform::AudioSource& source);
    const std::vector<LiveSource>& sources() const { return sources_; }

private:
    float volume_ = 1;
    std::vector<Played> recent_;
    bool listening_ = false;
    std::vector<OneShot> one_shots_;
    std::vector<LiveSource> sources_;
    std::uint64_t next_serial_ = 1;
};

class RenderState final : public platform::Render {
public:
    void refresh_environment_lighting() override { ++lighting_refreshes_; }
    void set_global_float(std::string_view name, float value) override;
    float global_float(std::string_view name) const override;
    int lighting_refreshes() const { return lighting_refreshes_; }
    // Stamps cameras as they come alive, so the one enabled last can be found.
    std::uint64_t next_activation() { return ++activations_; }

private:
    int lighting_refreshes_ = 0;
    std::uint64_t activations_ = 0;
    std::map<std::string, float, std::less<>> globals_;
};

class UiState final : public platform::Ui {
public:
    UiState(float w, float h, platform::Insets safe = {}) : width_(w), height_(h), safe_(safe) {}
    float screen_width() const override { return width_; }
    float screen_height() const override { return height_; }
    platform::Insets safe_area() const override { return safe_; }
    void set_safe_area(platform::Insets safe) { safe_ = safe; }
    void set_screen(float w, float h) {
        width_ = w;
        height_ = h;
    }

private:
    float width_, height_;
    platform::Insets safe_;
};

// 100-ns ticks since 0001-01-01 00:00:00 of a local date and time written YYYY-MM-DDTHH:MM:SS,
// or nothing when the text is not such a moment.
std::optional<std::uint64_t> ticks_from_iso(std::string_view text);
// The same moment as text, to the whole second.
std::string iso_from_ticks(std::uint64_t ticks);

// Text from outside (an address, a script's line) as it may be echoed to a terminal or a log:
// its first `max` bytes, each one that is not printable ASCII shown as '?', so that no escape
// sequence retitles or clears the player's terminal.
std::string shown_safely(std::string_view text, std::size_t max = 200);

// The app around the game. Only http and https addresses are opened; anything else is logged as
// refused. An address opened is kept for the dumps, unless the app hands it to the desktop's
// opener (a window run on a desktop): then xdg-open gets it as one argument of its own process,
// never through a shell. Headless runs, screenshots and tests never start the opener.
// The wall clock reads the real local time until it is set; a set clock runs on with the launch
// clock of `clock`, so a headless run sees time pass frame by frame, also behind an advert.
class AppState final : public platform::App {
public:
    AppState(platform::Log& log, const Clock& clock) : log_(log), clock_(clock) {}
    void open_url(std::string_view url) override;
    void quit() override { quit_ = true; }
    std::uint64_t local_ticks() const override;
    bool quit_requested() const { return quit_; }
    void watch_replay(std::string_view which) override { watch_asked_ = which; }
    bool has_replay(std::string_view which) const override { return replay_kept_ && replay_kept_(which); }
    // The replay a script asked to watch since the last call, empty when none.
    std::string take_watch_request() { return std::exchange(watch_asked_, {}); }
    // Whoever keeps the replays answers has_replay (nobody: there are none).
    void set_replay_keeper(std::function<bool(std::string_view)> kept) { replay_kept_ = std::move(kept); }
    // Web pages opened since the last call.
    std::vector<std::string> take_opened() { return std::exchange(opened_, {}); }
    void use_system_opener(bool on) { system_opener_ = on; }

    // "http://" or "https://" (any case) and more, with no spaces or control characters.
    static bool is_web_address(std::string_view url);

    // The wall clock reads `ticks` now and runs on from there.
    void set_wall_clock(std::uint64_t ticks);
    // Moves the wall clock by `seconds` (back when negative), never before 0001-01-01.
    void advance_wall_clock(double seconds);

private:
    void hand_to_opener(const std::string& url);

    platform::Log& log_;
    const Clock& clock_;
    bool quit_ = false;
    bool system_opener_ = false;
    std::vector<std::string> opened_;
    std::string watch_asked_;
    std::function<bool(std::string_view)> replay_kept_;
    bool wall_clock_set_ = false;
    std::uint64_t wall_ticks_ = 0;  // what the set clock read at launch time wall_since_
    double wall_since_ = 0;
};

}  // namespace engine
