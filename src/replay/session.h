#pragma once
// A world built again from a replay's header, as the recording session's was at launch: the same
// seed, screen, wall clock, consent answer and saved values, the first scene loaded. Its progress
// lives in memory and its consent answer in a folder of its own that goes with it: a replay never
// touches the player's files, and
// a world already running in the process gets its run-wide values back when the session ends.
// Then Ride feeds it the frame stream, frame by frame, as the recording game was fed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "backends/headless/headlessrunner.h"
#include "core/runwidevalues.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "replay/replayfile.h"

namespace replay {

class Session {
public:
    explicit Session(const Header& header);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    engine::World& world() { return *world_; }
    engine::MemoryPrefsStore& prefs() { return prefs_; }

private:
    SetAsideRunWideValues aside_;  // first made, last gone: the world before it gets its own back
    std::filesystem::path folder_;
    engine::LogSink log_{nullptr};
    engine::MemoryPrefsStore prefs_;
    std::unique_ptr<engine::World> world_;
};

class Ride {
public:
    Ride(engine::World& world, std::string_view stream);

    // Gives the world what reached it before its next frame and runs that frame; false once the
    // stream holds no more frames.
    bool frame();

    // What the recording saw of each run: its hashes, second by second, and its positions.
    struct Run {
        std::vector<std::uint64_t> hashes;
        std::vector<platform::Vec3> positions;
    };
    const std::vector<Run>& recorded() const { return runs_; }

private:
    void apply(const Record& r);

    engine::World& world_;
    StreamReader records_;
    std::ostringstream discard_;
    headless::HeadlessRunner commands_;
    double dt_ = 0;
    std::uint64_t frames_left_ = 0;
    std::vector<Run> runs_;
};

}  // namespace replay
