/*
 * Builds a world from a replay's header and feeds it the recorded stream. Session prepares the
 * folder, the consent file and the saved values, then makes the world over them and loads the
 * first scene. Ride takes records from the stream: those without frames are applied to the world
 * or kept as what the recording saw, and one with frames sets how many to run and their length.
 * The Session has to outlive the Ride, which holds a reference to its world.
 */
#include "replay/session.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "app/game.h"
#include "core/runwidevalues.h"
#include "platform/ui.h"
#include "sdk/gameservicesclient.h"
#include "sdk/standinhooks.h"

namespace replay {

namespace {

// The process id keeps two programs apart and the counter two sessions of one program. A folder
// left under the same name by an earlier process with that id is emptied first.
std::filesystem::path fresh_folder() {
    static std::atomic<int> made{0};
    auto folder = std::filesystem::temp_directory_path() /
                  ("hoofshot-replay-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace

Session::Session(const Header& header) : folder_(fresh_folder()) {
    if (header.consent_file) {
        // Written and closed before the world is made. Without an answer in the header no file is
        // written, and the path given to the config below names nothing.
        std::ofstream consent(folder_ / "consent", std::ios::binary);
        consent << *header.consent_file;
    }
    for (const SavedValue& v : header.saved) {
        if (v.is_int)
            prefs_.set_int(v.key, v.int_value);
        else
            prefs_.set_string(v.key, v.text_value);
    }
    engine::WorldConfig config;
    config.seed = header.seed;
    config.fresh_start = reset_run_wide_values;
    config.screen_width = header.screen_width;
    config.screen_height = header.screen_height;
    config.sdks.consent_file = folder_ / "consent";
    config.sdks.region_requires_consent = header.region_requires_consent;
    config.sdks.log = &log_;
    world_ = std::make_unique<engine::World>(config, prefs_, log_);
    app::register_scenes(*world_, {});
    // Set before the first scene is loaded, so that scene starts with the recorded time of day.
    world_->app_state().set_wall_clock(header.wall_ticks);
    world_->load_now(header.first_scene);
}

Session::~Session() {
    // The world goes before the folder its config points into; the error code keeps a failed
    // removal from throwing out of the destructor.
    world_.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

Ride::Ride(engine::World& world, std::string_view stream)
    : world_(world), records_(stream), commands_(world, {}, discard_) {}

bool Ride::frame() {
    Record r;
    // A record with a count stands for that many frames of one length. With a count of 3 the first
    // call reads it and leaves 2, and the next two calls read nothing. Records in front of it are
    // applied first, so their input reaches the world before the frame.
    while (frames_left_ == 0) {
        if (!records_.next(r)) return false;
        if (r.count > 0) {
            frames_left_ = r.count;
            dt_ = r.dt;
        } else {
            apply(r);
        }
    }
    --frames_left_;
    world_.frame(dt_);
    return true;
}

void Ride::apply(const Record& r) {
    auto& input = world_.input_state();
    switch (r.tag) {
        case record::kKey:
            input.queue_key(static_cast<platform::Key>(r.small));
            break;
        case record::kSwipe:
            input.queue_swipe(static_cast<platform::SwipeDirection>(r.small));
            break;
        case record::kTouch:
            input.queue_touch({static_cast<int>(r.id), static_cast<platform::TouchPhase>(r.small), r.x, r.y,
                               r.scroll_view});
            break;
        case record::kClick:
            // A ride that went its own way may find the button gone: the press is lost, as the
            // proof will show.
            if (auto* o = world_.find_by_id(r.id))
                if (auto* b = o->get<platform::Button>()) b->click();
            break;
        case record::kCommand: {
            // The leading 0 makes the recorded words a one-line scenario. The command is applied
            // at once, and dropped when the line does not parse to exactly one.
            std::istringstream line("0 " + r.words);
            std::string why;
            if (auto parsed = headless::parse_scenario(line, why); parsed && parsed->size() == 1)
                commands_.apply(parsed->front());
            break;
        }
        case record::kSlider:
            if (auto* o = world_.find_by_id(r.id))
                if (auto* s = o->get<platform::Slider>()) s->set_value(r.x);
            break;
        case record::kScreen:
            world_.set_screen(r.x, r.y);
            break;
        case record::kRunStarts:
            runs_.emplace_back();
            break;
        case record::kHash:
            // A hash or position read before the first run start has no run to belong to and is
            // dropped.
            if (!runs_.empty()) runs_.back().hashes.push_back(r.hash);
            break;
        case record::kPosition:
            if (!runs_.empty()) runs_.back().positions.push_back({r.x, r.y, r.z});
            break;
        default:
            break;
    }
}

}  // namespace replay
