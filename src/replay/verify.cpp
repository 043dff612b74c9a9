/*
 * Rides a replay file without a window, either to prove its claims or to print dumps at given
 * times. Both ways go through readable, which reads, decodes and checks the file before a Session
 * is built from its header and a Ride runs its stream. verify lets a RunWatch look at each frame
 * and compares the hashes and totals it gathers with the recorded ones. replay_headless stops as
 * soon as the dumps are out and the onlooker's time is reached.
 */
#include "replay/verify.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/game.h"
#include "engine/facilities.h"
#include "replay/buildid.h"
#include "replay/runwatch.h"
#include "replay/savedvaluerules.h"
#include "replay/session.h"

namespace replay {

namespace {

// Far beyond a day of riding; a file larger than this is not one of ours.
constexpr std::uintmax_t kMaxReplayBytes = 64u << 20;

// The ridden value stands before the slash and the claimed one after it: "score=120/118" means the
// ride made 120 where the file says 118.
std::string totals(const Claims& ridden, const Claims& claimed) {
    return "score=" + std::to_string(ridden.score) + "/" + std::to_string(claimed.score) +
           " units=" + std::to_string(ridden.units) + "/" + std::to_string(claimed.units) +
           " coins=" + std::to_string(ridden.coins) + "/" + std::to_string(claimed.coins);
}

// The file read and checked as far as a ride needs; an exit code with its line printed otherwise.
std::optional<ReplayFile> readable(const std::filesystem::path& path, std::ostream& out, int& code) {
    std::string why;
    const auto bytes = read_replay_bytes(path, why);
    // Set ahead for the returns that follow: unreadable and another build's both give 2. Refused
    // saved values change it to 1, and a file that passes to 0.
    code = 2;
    if (!bytes) {
        out << "verify: unreadable reason=" << why << "\n";
        return std::nullopt;
    }
    // Another build's replay is refused on its prefix alone, whatever follows it.
    if (const auto theirs = prefix_build_id(*bytes);
        theirs && bytes->size() >= 6 && static_cast<unsigned char>((*bytes)[4]) == kFormatVersion &&
        (*bytes)[5] == 0 && *theirs != build_id()) {
        // Reached when the fifth byte holds this format's version and the sixth is zero. A file
        // with other values there goes on to decode, which gives its own reason.
        out << "verify: refused reason=build this=" << build_id()
            << " file=" << engine::shown_safely(*theirs, 64) << "\n";
        return std::nullopt;
    }
    auto file = decode(*bytes, why);
    if (!file) {
        out << "verify: unreadable reason=" << why << "\n";
        return std::nullopt;
    }
    // Checked before a Session exists, so a refused value is not put into a world's saved
    // progress.
    if (const auto wrong = saved_value_refusal(file->header.saved)) {
        out << "verify: refused reason=saved-value " << *wrong << "\n";
        code = 1;
        return std::nullopt;
    }
    code = 0;
    return file;
}

}  // namespace

std::optional<std::string> read_replay_bytes(const std::filesystem::path& path, std::string& why) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        why = "missing";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        why = "not-a-file";
        return std::nullopt;
    }
    // On failure file_size gives the largest value of its type, which also passes this comparison;
    // the error code is therefore asked first when the reason is chosen.
    if (std::filesystem::file_size(path, ec) > kMaxReplayBytes || ec) {
        why = ec ? "unreadable" : "too-large";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in && !in.eof()) {
        why = "unreadable";
        return std::nullopt;
    }
    // An empty file comes back as an empty string, not as nothing; judging the content is left to
    // the caller.
    return bytes.str();
}

int verify(const std::filesystem::path& path, std::ostream& out) {
    int code = 0;
    const auto file = readable(path, out, code);
    if (!file) return code;
    Session session(file->header);
    Ride ride(session.world(), file->stream);
    RunWatch watch(session.world());
    std::vector<std::vector<std::uint64_t>> ridden;
    std::optional<Claims> ended;
    while (ride.frame()) {
        const RunWatch::Seen& seen = watch.after_frame();
        if (seen.ended) ended = watch.claims();
        // The new run's list is made before a hash is stored, so a hash goes to the run it was
        // taken in.
        if (seen.started) ridden.emplace_back();
        if (seen.hash && !ridden.empty()) ridden.back().push_back(*seen.hash);
    }
    // Ends a run the stream broke off in. That reads the coins from the world, so it comes before
    // the world quits.
    watch.finish();
    session.world().quit();
    const Claims result = ended ? *ended : watch.claims();
    // The first second, in the order they were ridden, whose hashes differ (or of which one
    // side has none).
    std::optional<std::size_t> differs;
    // Runs are paired by their order, and a run one side lacks counts as one without hashes.
    // Recorded a, b, c against ridden a, b differs at index 2, reported as second 3, counted from
    // the start of that run.
    const auto& recorded = ride.recorded();
    for (std::size_t run = 0; run < std::max(recorded.size(), ridden.size()) && !differs; ++run) {
        static const std::vector<std::uint64_t> none;
        const auto& a = run < recorded.size() ? recorded[run].hashes : none;
        const auto& b = run < ridden.size() ? ridden[run] : none;
        for (std::size_t s = 0; s < std::max(a.size(), b.size()); ++s)
            if (s >= a.size() || s >= b.size() || a[s] != b[s]) {
                differs = s + 1;
                break;
            }
    }
    const Claims& claimed = file->claims;
    // Equal totals are not enough: one differing or absent hash makes the ride disagree.
    const bool agree = !differs && result.score == claimed.score && result.units == claimed.units &&
                       result.coins == claimed.coins;
    out << "verify: " << (agree ? "agree " : "disagree ") << totals(result, claimed);
    if (differs) out << " first_differing_second=" << *differs;
    out << "\n";
    return agree ? 0 : 1;
}

int replay_headless(const std::filesystem::path& path, const std::vector<double>& dump_at, std::ostream& out,
                    std::ostream& err, const Onlooker& onlooker) {
    int code = 0;
    std::ostringstream said;
    const auto file = readable(path, said, code);
    if (!file) {
        // Cuts the leading "verify: " so the reason can follow this command's own prefix; the line
        // keeps its newline.
        std::string line = said.str();
        line.erase(0, line.find(' ') + 1);
        err << "hoofshot: --replay " << engine::shown_safely(path.string()) << ": " << line;
        // Each refusal is 2 here, also that of a saved value, for which verify returns 1.
        return 2;
    }
    Session session(file->header);
    engine::World& world = session.world();
    std::ostringstream discard;
    headless::HeadlessRunner dumps(world, {}, discard, [&](engine::JsonWriter& j) {
        app::write_game_sections(j, world, session.prefs().entries());
    });
    if (onlooker.built) onlooker.built(world, file->header);
    Ride ride(world, file->stream);
    std::vector<double> due = dump_at;
    // The times may come in any order; a sorted copy lets one index walk them.
    std::sort(due.begin(), due.end());
    std::size_t next = 0;
    // The small margin lets a clock just short of a time by rounding count as there. With no dumps
    // asked for and `until` at 0, no frame is ridden.
    const auto wanted = [&] {
        return next < due.size() || world.clock().launch_time() + 1e-6 < onlooker.until;
    };
    while (wanted() && ride.frame()) {
        if (onlooker.after_frame) onlooker.after_frame();
        // One frame can reach several times: with frames 0.1 s long, dumps asked for at 1.02 and
        // 1.05 both come after the frame that reaches 1.1.
        while (next < due.size() && world.clock().launch_time() + 1e-6 >= due[next]) {
            out << dumps.dump() << "\n";
            ++next;
        }
    }
    world.quit();
    // The stream ran out first. Dumps already printed stay in the output, and the message names
    // the earliest time not reached.
    if (next < due.size()) {
        err << "hoofshot: --replay: the replay ended at " << world.clock().launch_time()
            << " s, before the dump asked for at " << due[next] << " s\n";
        return 1;
    }
    return 0;
}

}  // namespace replay
