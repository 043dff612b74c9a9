#pragma once
// The proof of a replay and its headless showing: `hoofshot --verify FILE` rides the file again
// with no window and says in one line whether its run comes out as it claims (docs/replays.md);
// `hoofshot --replay FILE [--dump-at T]...` rides it and prints the dumps a run would.

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "replay/replayfile.h"

namespace engine {
class World;
}

namespace replay {

// The file's bytes, or nothing with `why` set to one word ("missing", "unreadable", "too-large").
std::optional<std::string> read_replay_bytes(const std::filesystem::path& path, std::string& why);

// Prints the one line and returns the exit code: 0 agree, 1 disagree or refused saved values,
// 2 unreadable or another build's.
int verify(const std::filesystem::path& path, std::ostream& out);

// Who else watches a headless ride (the screenshot command): told of the world once it is built,
// then after each of its frames; the ride goes on at least to `until` seconds of clock.
struct Onlooker {
    std::function<void(engine::World&, const Header&)> built;
    std::function<void()> after_frame;
    double until = 0;
};

// Rides the file, printing a dump after the first frame whose clock has reached each time.
// Errors go to `err` as "hoofshot: ..." lines; returns the exit code (2 for a file it cannot ride).
int replay_headless(const std::filesystem::path& path, const std::vector<double>& dump_at, std::ostream& out,
                    std::ostream& err, const Onlooker& onlooker = {});

}  // namespace replay
