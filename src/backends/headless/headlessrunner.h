#pragma once
// Runs a world on a fixed step with no window: frame n sits at n / fps seconds of the launch
// clock, which runs on while a full-screen advert suspends the world. Scenario commands due by a
// frame's clock are applied before that frame; dumps are taken after it. Deterministic for a given
// seed and scenario. A scenario that cannot be carried out (a click with no button to press or
// with an advert or the consent form in front of the game, a dump the run never reached) ends the
// run as a failure. As in a window, the pause control is pressed when one of those comes up.

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

#include "backends/headless/scenario.h"
#include "engine/json.h"
#include "engine/world.h"

namespace headless {

// The first frame whose clock has reached `seconds` (a valid_time) at `fps` frames a second.
std::int64_t frame_at(double seconds, int fps);

// The clock of the last of `frames` frames run from frame 0.
double last_clock(std::int64_t frames, int fps);

struct RunOptions {
    int fps = 60;
    double seconds = 600;  // of clock, when no quit comes first
    std::vector<double> dump_at;
    std::vector<Command> commands;
    bool narrate = false;  // print label changes as they happen, for a person watching
    bool paced = false;    // keep to real time, frame n at n / fps seconds after the start
    // Frames come on the fixed step; else (a page's own frames) each lasts as long as it took
    // and a dump's "t" is the launch clock's seconds as they added up.
    bool steady = true;
};

class HeadlessRunner {
public:
    // Writes the game's own sections of a dump (prefs, run-wide values and the like).
    using DumpSections = std::function<void(engine::JsonWriter&)>;
    // Plays instead of a person: called before every frame with the clock, after the scenario's
    // commands for that frame.
    using Pilot = std::function<void(double clock)>;
    // Called after every frame, before its dump: the sound output plays what the frame asked for.
    using AfterFrame = std::function<void()>;

    HeadlessRunner(engine::World& world, RunOptions options, std::ostream& out, DumpSections sections = {},
                   Pilot pilot = {}, AfterFrame after_frame = {});
    // Runs to the end, or to the first failure; returns how many frames ran.
    std::int64_t run();
    // Why the run could not do all it was asked; `what` is empty after a run that did.
    struct Failure {
        int line = 0;  // the scenario line at fault, 0 when none is
        std::string what;
    };
    const Failure& failure() const { return failure_; }
    // One JSON object describing the world now.
    std::string dump();
    // Carries out a command now, whatever its time; false when it could not be (failure() says
    // why). The browser's page sends its commands this way.
    bool apply(const Command& c);

private:
    bool click(const Command& c);
    void narrate(double clock);

    engine::World& world_;
    RunOptions options_;
    std::ostream& out_;
    DumpSections sections_;
    Pilot pilot_;
    Failure failure_;
    AfterFrame after_frame_;
    struct Told {
        std::string text;  // what the label shows now
        std::string told;  // what was printed last
        double at = -1e9;  // when it was printed
    };
    std::map<std::uint32_t, Told> labels_;  // by label object id
};

}  // namespace headless
