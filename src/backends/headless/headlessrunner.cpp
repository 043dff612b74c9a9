/*
 * Steps a world through numbered frames, carries out timed commands on it and writes its state as
 * JSON. In run() each frame takes the commands now due through apply(), then the pilot, the
 * world's own frame, the after-frame hook, and last the dump and the narration. apply() and dump()
 * also work alone, for a caller that drives the frames itself. A command that cannot be carried
 * out leaves its reason in failure_ and stops the loop. dump() takes the log lines and opened
 * addresses out of the world, so a later dump starts from what came after.
 */
#include "backends/headless/headlessrunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "backends/headless/pausecontrol.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/ui.h"
#include "sdk/standinhooks.h"

namespace headless {

using platform::SceneObject;

namespace {

// Two decimals for the failure messages; snprintf cuts a longer text to the buffer instead of
// writing past it.
std::string seconds_text(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", s);
    return text;
}

}  // namespace

// The world and the stream are held by reference, so both must outlive the runner; the options and
// callbacks are its own.
HeadlessRunner::HeadlessRunner(engine::World& world, RunOptions options, std::ostream& out,
                               DumpSections sections, Pilot pilot, AfterFrame after_frame)
    : world_(world),
      options_(std::move(options)),
      out_(out),
      sections_(std::move(sections)),
      pilot_(std::move(pilot)),
      after_frame_(std::move(after_frame)) {}

// Frames count from 0, so after 601 frames at 60 fps the last was frame 600, at 10 s. With no
// frames the answer is 0, not a negative time.
double last_clock(std::int64_t frames, int fps) {
    return frames > 0 ? static_cast<double>(frames - 1) / fps : 0;
}

// Rounds up, so nothing happens before its time: 1.01 s at 60 fps is 60.6 and gives frame 61. The
// slack keeps a product a hair above 30 on frame 30 instead of 31.
std::int64_t frame_at(double seconds, int fps) {
    // Judged with a little slack, so a time written in decimal lands on the frame it names.
    return static_cast<std::int64_t>(std::ceil(seconds * fps - 1e-6));
}

std::int64_t HeadlessRunner::run() {
    const double step = 1.0 / options_.fps;
    // The last frame is run too: 10 s at 60 fps means frames 0 to 600, 601 in all.
    const std::int64_t last_frame = frame_at(options_.seconds, options_.fps);
    // Index for index with dump_at, since the check after the loop looks up the asked time by the
    // same index.
    std::vector<std::int64_t> dump_frames;
    for (double t : options_.dump_at) dump_frames.push_back(frame_at(t, options_.fps));
    std::size_t next_command = 0;
    std::int64_t n = 0;
    const auto started = std::chrono::steady_clock::now();
    for (; n <= last_frame; ++n) {
        // Each wake-up time is counted from the start, not from the frame before, so one slow
        // frame does not push back all the later ones.
        if (options_.paced)
            std::this_thread::sleep_until(started +
                                          std::chrono::duration<double>(static_cast<double>(n) * step));
        bool dump_after = false, quit = false, failed = false;
        // The list is walked once, front to back, so it must be in order of time: a command placed
        // behind a later one waits for it.
        while (next_command < options_.commands.size() &&
               frame_at(options_.commands[next_command].at, options_.fps) <= n) {
            const Command& c = options_.commands[next_command++];
            // Quit leaves before frame n is run, and what stands after it in the list is not
            // carried out.
            if (c.kind == Command::Kind::Quit) {
                quit = true;
                break;
            }
            // A dump only raises a flag here, as it must show the world after the frame. However
            // many are asked for at one frame, by command or by dump_at, one is written.
            if (c.kind == Command::Kind::Dump)
                dump_after = true;
            else if (!apply(c)) {
                failed = true;
                break;
            }
        }
        if (quit || failed) break;
        // A replay in front of the game holds the game's own run-wide values aside: nothing of
        // the game reads them meanwhile.
        if (pilot_ && !world_.theatre()) pilot_(static_cast<double>(n) / options_.fps);
        bool running = world_.frame(step);
        // The player left the ride for the advert or the consent form, as a window's player does.
        if (world_.newly_covered()) press_pause(world_);
        if (after_frame_) after_frame_();
        for (auto f : dump_frames)
            if (f == n) dump_after = true;
        if (dump_after) out_ << dump() << '\n';
        if (options_.narrate) narrate(static_cast<double>(n) / options_.fps);
        // The frame that ended the world did run and has been dumped and narrated; the break skips
        // the loop's own ++n, so it is counted here.
        if (!running) {
            ++n;
            break;
        }
    }
    // Here n is the count of frames run, so a dump frame of n or more was not reached. With 10 s
    // at 60 fps, n is 601 and a dump asked for at 12 s, frame 720, is reported. A command's own
    // failure is kept, as it is the earlier cause.
    if (failure_.what.empty())
        for (std::size_t i = 0; i < dump_frames.size(); ++i)
            if (dump_frames[i] >= n) {
                failure_.what = "the run ended at " + seconds_text(last_clock(n, options_.fps)) +
                                " s, before the dump asked for at " + seconds_text(options_.dump_at[i]) +
                                " s";
                break;
            }
    out_.flush();
    return n;
}

// Swipes, keys and touches are only queued on the input state, while the other kinds act before
// this returns. A success does not clear failure_, so it explains this call only when the answer
// is false.
bool HeadlessRunner::apply(const Command& c) {
    auto& input = world_.input_state();
    // The outside's commands reach a recording in their own words; input and presses are told
    // where they enter the world.
    const bool outside =
        c.kind == Command::Kind::SignIn || c.kind == Command::Kind::Sdk || c.kind == Command::Kind::Wallclock;
    if (auto* journal = world_.journal(); journal && outside) journal->command(c.words);
    switch (c.kind) {
        case Command::Kind::Swipe:
            input.queue_swipe(c.direction);
            break;
        case Command::Kind::Key:
            input.queue_key(c.key);
            break;
        case Command::Kind::Touch:
            input.queue_touch({0, c.phase, c.x, c.y});
            break;
        case Command::Kind::Click:
            return click(c);
        case Command::Kind::SignIn:
            sdk::game_services_client(world_).set_signin_succeeds(c.succeeds);
            break;
        case Command::Kind::Sdk:
            c.sdk(sdk::stand_ins(world_));
            break;
        case Command::Kind::Wallclock:
            // With ticks the clock is set outright; without them it is moved on by the command's
            // seconds.
            if (c.ticks)
                world_.app_state().set_wall_clock(*c.ticks);
            else
                world_.app_state().advance_wall_clock(c.seconds);
            break;
        case Command::Kind::Watch:
            if (auto* theatre = world_.theatre()) {
                theatre->press(c.name);
                break;
            }
            failure_ = {c.line, "watch " + c.name + ": no replay is playing"};
            return false;
        // run() deals with these two itself; from any other caller they change nothing and count
        // as carried out.
        case Command::Kind::Dump:
        case Command::Kind::Quit:
            break;
    }
    return true;
}

namespace {

// Null for an inactive object, one without a button or one whose button is not interactable, so a
// search simply goes on to the next object.
platform::Button* pressable(SceneObject* o) {
    if (!o->active_in_hierarchy()) return nullptr;
    auto* b = o->get<platform::Button>();
    return b && b->interactable ? b : nullptr;
}

}  // namespace

// Both refusals come before any search, so a button behind a replay or a cover is not pressed even
// if it matches. The first match is pressed and ends the search.
bool HeadlessRunner::click(const Command& c) {
    if (world_.theatre()) {
        failure_ = {c.line, "click " + c.name + ": a replay is playing in front of the game"};
        return false;
    }
    // A tap lands on what stands in front of the game, never on the game behind it.
    if (world_.frame_hooks().cover_app()) {
        failure_ = {c.line,
                    "click " + c.name + ": " +
                        (world_.frame_hooks().suspend_app() ? "a full-screen advert" : "the consent form") +
                        " is in front of the game"};
        return false;
    }
    // With an argument only bindings are compared; an object's name plays no part.
    if (c.argument) {
        // An operation and its argument: the first such button in scene order.
        for (auto* o : world_.objects())
            if (auto* b = pressable(o); b && b->bound_to(c.name, *c.argument)) return b->click(), true;
        failure_ = {c.line,
                    "click " + c.name + " " + *c.argument +
                        ": no active, interactable button is bound to that operation with that argument"};
        return false;
    }
    // Names are tried over the whole scene before any binding, so a button of that name wins over
    // one bound to it that stands earlier. A namesake that cannot be pressed is passed over.
    for (auto* o : world_.objects())
        if (o->name() == c.name)
            if (auto* b = pressable(o)) return b->click(), true;
    for (auto* o : world_.objects())
        if (auto* b = pressable(o); b && b->bound_to(c.name)) return b->click(), true;
    failure_ = {c.line,
                "click " + c.name + ": no active, interactable button has that name or is bound to it"};
    return false;
}

// On the steady step the time is divided out of the frame number: launch frame 90 at 60 fps gives
// 1.5, without the rounding error that adding up 90 steps can gather.
std::string HeadlessRunner::dump() {
    engine::JsonWriter j;
    auto& clock = world_.clock();
    j.begin_object();
    // "t" is the launch clock's, which runs on while an advert suspends the world; "frame" is the world's.
    const double t =
        options_.steady ? static_cast<double>(clock.launch_frame()) / options_.fps : clock.launch_time();
    j.field("t", t).field("frame", clock.frame_count());
    // Written as text, so a reader that holds JSON numbers as doubles still gets every digit of a
    // large seed.
    j.field("seed", std::to_string(world_.seed()));
    j.field("scene", world_.active_name()).field("timescale", clock.scale());
    j.field("volume", world_.audio_mixer().volume());
    j.field("wallclock", engine::iso_from_ticks(world_.app_state().local_ticks()));
    // The callback writes into the object still open here, so it must close whatever it opens. The
    // test is needed because calling an empty std::function throws.
    if (sections_) sections_(j);
    write_sdk_section(j, sdk::stand_ins(world_));

    // The key is written even without a player, as an empty object, so a reader can count on
    // finding it.
    j.key("player").begin_object();
    if (auto* p = world_.find_with_tag("Player")) {
        auto pos = p->position();
        j.field("x", pos.x).field("y", pos.y).field("z", pos.z);
    }
    j.end_object();

    j.key("labels").begin_object();
    for (auto* o : world_.objects())
        if (o->active_in_hierarchy())
            if (auto* t = o->get<platform::Text>()) j.field(o->name(), t->text);
    j.end_object();

    j.key("sliders").begin_object();
    for (auto* o : world_.objects())
        if (o->active_in_hierarchy())
            if (auto* sl = o->get<platform::Slider>()) j.field(o->name(), sl->value());
    j.end_object();

    j.key("buttons").begin_object();
    for (auto* o : world_.objects())
        if (o->active_in_hierarchy())
            if (auto* b = o->get<platform::Button>()) j.field(o->name(), b->interactable);
    j.end_object();

    j.key("tweens").begin_array();
    for (const auto& tw : world_.tween_runner().running()) {
        j.begin_object().field("object", tw.object).field("to", tw.to).field("duration", tw.duration);
        j.field("delay", tw.delay).field("elapsed", tw.elapsed).end_object();
    }
    j.end_array();

    // Clones are left out by name here; those without a parent are summed up under "counts"
    // instead.
    j.key("active").begin_array();
    for (auto* o : world_.objects())
        if (o->active_in_hierarchy() && !o->is_clone()) j.value(o->name());
    j.end_array();

    // Only clones without a parent count, so the parts inside a cloned object do not add to its
    // number, and inactive ones are included. The map keeps the names sorted, whatever the scene
    // order.
    std::map<std::string, std::int64_t> counts;
    for (auto* o : world_.objects())
        if (o->is_clone() && !o->parent()) ++counts[o->clone_of()->name];
    j.key("counts").begin_object();
    for (auto& [name, n] : counts) j.field(name, n);
    j.end_object();

    j.key("animators").begin_object();
    for (auto* a : world_.animators()) {
        if (a->object().is_clone()) continue;  // enemies' bodies: far too many to list
        j.key(a->object().name()).begin_object();
        for (auto& [name, v] : a->parameters()) j.field(name, v);
        j.field("state", a->current_state_name());
        j.end_object();
    }
    j.end_object();

    j.key("sounds").begin_array();
    for (auto& s : world_.audio_mixer().take_recent()) {
        j.begin_object()
            .field("source", s.source)
            .field("clip", s.clip)
            .field("volume", s.volume)
            .end_object();
    }
    j.end_array();

    // This is state, not events: a loop is listed in each dump taken while it plays. The clip is
    // tested before its name is read.
    j.key("loops").begin_array();
    for (const auto& live : world_.audio_mixer().sources()) {
        const platform::AudioSource& s = *live.source;
        if (s.loop && s.is_playing() && s.clip)
            j.begin_object().field("source", s.object().name()).field("clip", s.clip->name).end_object();
    }
    j.end_array();

    j.key("opened").begin_array();
    for (auto& url : world_.app_state().take_opened()) j.value(url);
    j.end_array();

    j.key("log").begin_array();
    for (auto& l : world_.log_sink().take_recent())
        j.begin_object().field("level", l.error ? "error" : "info").field("text", l.text).end_object();
    j.end_array();
    j.end_object();
    return j.str();
}

// A label printed at 5.0 s that changes at 5.2 and 5.6 is next printed at 6.0, with the text it
// has then; the texts between are skipped.
void HeadlessRunner::narrate(double clock) {
    // Every change of a shown label, but at most one line a second per label, so a ticking score
    // reads as a steady count. Labels that change to the same text together (the coin balance on
    // two panels) share one line.
    std::vector<std::pair<std::string, std::string>> lines;  // names, text
    for (auto* o : world_.objects()) {
        if (!o->active_in_hierarchy()) continue;
        auto* t = o->get<platform::Text>();
        if (!t) continue;
        if (o->parent() && o->parent()->get<platform::Button>()) continue;  // a button's caption
        // Kept by object id, so two labels of the same name have separate histories; a label seen
        // for the first time gets a fresh entry.
        Told& told = labels_[o->id()];
        told.text = t->text;
        // The starting time of -1e9 lets a new label's first text through at once, while an empty
        // one equals the empty told and prints nothing. The 1e-9 admits a full second that
        // rounding left just short.
        if (told.text == told.told || clock - told.at < 1.0 - 1e-9) continue;
        told.told = told.text;
        told.at = clock;
        auto same =
            std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.second == t->text; });
        if (same != lines.end())
            same->first += ", " + o->name();
        else
            lines.emplace_back(o->name(), t->text);
    }
    // The clock is padded to seven characters, so the names line up below 10000 s.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%7.2f s  ", clock);
    for (const auto& [names, text] : lines) out_ << stamp << names << ": " << text << '\n';
}

}  // namespace headless
