#include "backends/headless/headlessrunner.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "platform/animation.h"
#include "platform/ui.h"

namespace headless {

using platform::SceneObject;

HeadlessRunner::HeadlessRunner(engine::World& world, RunOptions options, std::ostream& out,
                               DumpSections sections, Pilot pilot)
    : world_(world),
      options_(std::move(options)),
      out_(out),
      sections_(std::move(sections)),
      pilot_(std::move(pilot)) {}

std::int64_t HeadlessRunner::run() {
    const double step = 1.0 / options_.fps;
    // Frame n is due for time t when n >= t * fps, judged with a little slack for rounding.
    auto first_frame_at = [&](double t) {
        return static_cast<std::int64_t>(std::ceil(t * options_.fps - 1e-6));
    };
    const std::int64_t last_frame = first_frame_at(options_.seconds);
    std::vector<std::int64_t> dump_frames;
    for (double t : options_.dump_at) dump_frames.push_back(first_frame_at(t));
    std::size_t next_command = 0;
    std::int64_t n = 0;
    for (; n <= last_frame; ++n) {
        bool dump_after = false, quit = false;
        while (next_command < options_.commands.size() &&
               first_frame_at(options_.commands[next_command].at) <= n) {
            const Command& c = options_.commands[next_command++];
            if (c.kind == Command::Kind::Quit) {
                quit = true;
                break;
            }
            if (c.kind == Command::Kind::Dump)
                dump_after = true;
            else
                apply(c);
        }
        if (quit) break;
        if (pilot_) pilot_(static_cast<double>(n) / options_.fps);
        bool running = world_.frame(step);
        for (auto f : dump_frames)
            if (f == n) dump_after = true;
        if (dump_after) out_ << dump() << '\n';
        if (options_.narrate) narrate(static_cast<double>(n) / options_.fps);
        if (!running) {
            ++n;
            break;
        }
    }
    out_.flush();
    return n;
}

void HeadlessRunner::apply(const Command& c) {
    auto& input = world_.input_state();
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
            click(c.name);
            break;
        case Command::Kind::Dump:
        case Command::Kind::Quit:
            break;
    }
}

void HeadlessRunner::click(const std::string& name) {
    auto pressable = [](SceneObject* o) -> platform::Button* {
        if (!o->active_in_hierarchy()) return nullptr;
        auto* b = o->get<platform::Button>();
        return b && b->interactable ? b : nullptr;
    };
    for (auto* o : world_.objects())
        if (o->name() == name)
            if (auto* b = pressable(o)) return b->click();
    for (auto* o : world_.objects())
        if (auto* b = pressable(o); b && b->bound_to(name)) return b->click();
    world_.log().error("click: no active, interactable button named or bound to \"" + name + "\"");
}

std::string HeadlessRunner::dump() {
    engine::JsonWriter j;
    auto& clock = world_.clock();
    j.begin_object();
    j.field("t", static_cast<double>(clock.frame_count()) / options_.fps).field("frame", clock.frame_count());
    j.field("scene", world_.active_name()).field("timescale", clock.scale());
    j.field("volume", world_.audio_mixer().volume());
    if (sections_) sections_(j);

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

    j.key("active").begin_array();
    for (auto* o : world_.objects())
        if (o->active_in_hierarchy() && !o->is_clone()) j.value(o->name());
    j.end_array();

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

void HeadlessRunner::narrate(double clock) {
    // Every change of a shown label, but at most one line a second per label, so a ticking score
    // reads as a steady count.
    for (auto* o : world_.objects()) {
        if (!o->active_in_hierarchy()) continue;
        auto* t = o->get<platform::Text>();
        if (!t) continue;
        if (o->parent() && o->parent()->get<platform::Button>()) continue;  // a button's caption
        Told& told = labels_[o->id()];
        told.text = t->text;
        if (told.text == told.told || clock - told.at < 1.0 - 1e-9) continue;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%7.2f s  ", clock);
        out_ << stamp << o->name() << ": " << told.text << '\n';
        told.told = told.text;
        told.at = clock;
    }
}

}  // namespace headless
