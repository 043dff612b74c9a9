// Player models riding "Town" closed loop: each frame a model reads what lies ahead (the dumps'
// `ahead` section, app::street_ahead) and answers with swipes, as a person with a given reaction
// time and a given way of looking would. One run per seed, from a fresh install (3 gems), reviving
// with a gem while it has one and giving up after that. Prints one JSON line per run; scripts/balance
// runs the models in parallel and turns the lines into the tables of docs/balance.md.
//
//   hoofshot_models --model sighted --reaction 0.5 --seeds 100 [--first 1] [--minutes 15] [--sight 125]
//                   [--content DIR]

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "actors/death.h"
#include "app/autopilot.h"
#include "app/game.h"
#include "app/streetahead.h"
#include "content/contentfiles.h"
#include "core/runwidevalues.h"
#include "engine/facilities.h"
#include "engine/sqliteprefsstore.h"
#include "engine/world.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "run/horsecontroller.h"
#include "scenes/streetlayout.h"

namespace {

using platform::SwipeDirection;

struct Settings {
    std::string model = "sighted";
    std::string content;  // a folder of content files to ride instead of the built-in ones
    double reaction = 0.5;
    int seeds = 10;
    int first = 1;
    double minutes = 15;  // longest ride measured
    float sight = 125;    // how far ahead a row can be made out on screen
};

bool is_hazard(std::string_view kind) {
    return kind == "block" || kind == "lowblock" || kind == "enemy";
}

// A row: the hazards standing at about the same distance, lane by lane.
struct Row {
    float distance = 1e9f;
    std::string_view in[3] = {"", "", ""};
    bool open(int lane) const { return in[lane + 1].empty(); }
};

// The nearest row of hazards ahead that is more than `beyond` units away and within `sight`.
std::optional<Row> next_row(const std::vector<app::AheadItem>& ahead, float beyond, float sight) {
    std::optional<Row> row;
    for (const auto& a : ahead) {
        if (!is_hazard(a.kind) || a.distance <= beyond || a.distance > sight) continue;
        if (!row) {
            row.emplace();
            row->distance = a.distance;
        }
        if (a.distance > row->distance + 4) break;
        row->in[a.lane + 1] = a.kind;
    }
    return row;
}

// A person at the controls: it sees, decides, and its hands follow after its reaction time.
class Model {
public:
    Model(const Settings& s, std::uint64_t seed) : s_(s), rng_(seed * 7919 + 17) {}
    virtual ~Model() = default;
    // Called every frame while riding, with what lies ahead.
    virtual void look(double now, int lane, float speed, float z,
                      const std::vector<app::AheadItem>& ahead) = 0;
    // The swipes whose time has come.
    std::vector<SwipeDirection> due(double now) {
        std::vector<SwipeDirection> out;
        while (!queued_.empty() && queued_.front().first <= now) {
            out.push_back(queued_.front().second);
            queued_.pop_front();
        }
        return out;
    }
    void forget() { queued_.clear(); }

protected:
    // A reaction time drawn around the model's own: people are not metronomes.
    double delay() { return s_.reaction * std::uniform_real_distribution<double>(0.75, 1.25)(rng_); }
    void act(double at, SwipeDirection d) {
        queued_.emplace_back(at, d);
        std::stable_sort(queued_.begin(), queued_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    bool busy() const { return !queued_.empty(); }
    static SwipeDirection toward(int from, int to) {
        return to < from ? SwipeDirection::Left : SwipeDirection::Right;
    }

    const Settings& s_;
    std::mt19937_64 rng_;

private:
    std::deque<std::pair<double, SwipeDirection>> queued_;
};

class Idle final : public Model {
public:
    using Model::Model;
    void look(double, int, float, float, const std::vector<app::AheadItem>&) override {}
};

// Swipes at random, about once a second.
class Random final : public Model {
public:
    using Model::Model;
    void look(double now, int, float, float, const std::vector<app::AheadItem>&) override {
        if (now < next_) return;
        next_ = now + std::uniform_real_distribution<double>(0.4, 1.6)(rng_);
        static constexpr SwipeDirection kAny[] = {SwipeDirection::Left, SwipeDirection::Right,
                                                  SwipeDirection::Up, SwipeDirection::Down};
        act(now, kAny[std::uniform_int_distribution<int>(0, 3)(rng_)]);
    }

private:
    double next_ = 0;
};

// Watches only the lane it rides, about one second ahead of the horse; when something stands
// there it steers into another lane, chosen at random from the middle, or jumps a hurdle half
// the time.
class OwnLane final : public Model {
public:
    using Model::Model;
    void look(double now, int lane, float speed, float, const std::vector<app::AheadItem>& ahead) override {
        if (busy() || now < settled_) return;
        const float reach = speed * 1.0f;
        for (const auto& a : ahead) {
            if (a.distance < 0 || a.distance > reach) continue;
            if (a.lane != lane || !is_hazard(a.kind)) continue;
            const double at = now + delay();
            if (a.kind == "lowblock" && std::bernoulli_distribution(0.5)(rng_)) {
                // Jump as the hurdle comes under the horse, a quarter of a second away.
                act(std::max(at, now + (a.distance - speed * 0.25) / std::max(speed, 1.0f)),
                    SwipeDirection::Up);
            } else {
                int to = lane == 0 ? (std::bernoulli_distribution(0.5)(rng_) ? -1 : 1) : 0;
                act(at, toward(lane, to));
            }
            settled_ = at + 0.15;  // the lane change under way, then it looks again
            return;
        }
    }

private:
    double settled_ = 0;
};

// Reads the whole of the next row as soon as it can make it out and heads for an open lane
// (the nearer of two, at random when both are as near), or jumps a hurdle in its lane when no
// lane is open; one row at a time. With `shoots`, it first shoots an enemy standing in its lane,
// and keeps the lane when the open one is two lanes away.
class Sighted final : public Model {
public:
    Sighted(const Settings& s, std::uint64_t seed, bool shoots) : Model(s, seed), shoots_(shoots) {}
    void look(double now, int lane, float speed, float z, const std::vector<app::AheadItem>& ahead) override {
        if (now < settled_) return;
        // One row at a time: the next is read once the one planned for is reached.
        if (z < planned_z_ - 2) return;
        auto row = next_row(ahead, 1.0f, s_.sight);
        if (!row) return;
        planned_z_ = z + row->distance;
        double at = now + delay();
        int target = pick(*row, lane);
        if (shoots_ && row->in[lane + 1] == "enemy" && row->distance > 40) {
            act(at, SwipeDirection::Down);
            at += 0.1;
            // Two lanes to cross: trust the arrow and keep the lane.
            if (std::abs(target - lane) > 1) target = lane;
        }
        if (target == lane) {
            if (row->in[lane + 1] == "lowblock") {
                // Jump when the hurdle is a quarter of a second away.
                const double when =
                    now + std::max(0.0, (row->distance - speed * 0.2) / std::max(speed, 1.0f));
                act(std::max(at, when), SwipeDirection::Up);
            }
        } else {
            for (int l = lane; l != target; l += target < l ? -1 : 1) {
                act(at, toward(l, target));
                at += 0.12;
            }
        }
        settled_ = at;
    }

private:
    int pick(const Row& row, int lane) {
        if (row.open(lane)) return lane;
        std::vector<int> best;
        int nearest = 9;
        for (int l = -1; l <= 1; ++l) {
            if (!row.open(l)) continue;
            const int d = std::abs(l - lane);
            if (d < nearest) best.clear(), nearest = d;
            if (d == nearest) best.push_back(l);
        }
        if (best.empty()) return lane;  // nothing open: it can only jump or hope
        if (row.in[lane + 1] == "lowblock" && nearest > 1) return lane;  // a hurdle is nearer than two lanes
        return best[std::uniform_int_distribution<std::size_t>(0, best.size() - 1)(rng_)];
    }

    bool shoots_;
    float planned_z_ = -1e9f;
    double settled_ = 0;
};

struct Crash {
    double t;     // seconds after "GO!"
    float speed;  // units a second
    int segment;  // 1 to 4
    float z;      // along the segment
    int lane;
    std::string kind;  // what stood in the rider's lane, as near as can be told
};

struct RunResult {
    std::vector<Crash> crashes;
    double end = 0;  // seconds after "GO!" when the run ended (or the cap)
    bool capped = false;
    double riding = 0;  // seconds at speed
    long coins = 0, kill_coins = 0, payout_coins = 0;
    long gems_picked = 0, gems_spent = 0;
    float top_speed_at = -1;  // seconds after "GO!" when the ramp first reached 80 units a second
};

constexpr double kGo = 3.0;  // the countdown

RunResult ride(const Settings& s, std::uint64_t seed, float length) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("hoofshot-models-" + std::to_string(::getpid()) + "-" + std::to_string(seed));
    std::filesystem::remove_all(dir);
    RunResult r;
    {
        engine::LogSink log(nullptr);
        engine::SqlitePrefsStore prefs(dir / "prefs.sqlite3", &log);
        engine::WorldConfig config;
        config.seed = seed;
        // Every ride is a launch of its own: nothing run-wide carries over from the last seed.
        config.fresh_start = reset_run_wide_values;
        engine::World world(config, prefs, log);
        app::register_scenes(world, {});
        world.load_now("Town");

        std::unique_ptr<Model> model;
        std::optional<app::Autopilot> autopilot;
        if (s.model == "autopilot")
            autopilot.emplace(world);
        else if (s.model == "idle")
            model = std::make_unique<Idle>(s, seed);
        else if (s.model == "random")
            model = std::make_unique<Random>(s, seed);
        else if (s.model == "ownlane")
            model = std::make_unique<OwnLane>(s, seed);
        else if (s.model == "sighted" || s.model == "shooting")
            model = std::make_unique<Sighted>(s, seed, s.model == "shooting");
        else {
            std::cerr << "no model \"" << s.model << "\"\n";
            std::exit(2);
        }

        const double step = 1.0 / 60;
        const double cap = kGo + s.minutes * 60;
        double panel_since = -1, gave_up_at = -1;
        float last_speed = 0;
        long coins_before = -1, gems_before = -1;
        float fill_before = 0;
        for (std::int64_t n = 0;; ++n) {
            const double now = static_cast<double>(n) * step;
            if (now > cap && gave_up_at < 0) {
                r.capped = true;
                r.end = cap - kGo;
                break;
            }
            if (gave_up_at >= 0 && now > gave_up_at + 10) break;  // the coin meter has paid out
            auto* rider = world.find_with_tag("Player");
            auto* hc = rider ? rider->get<horsecontroller>() : nullptr;
            const bool riding = hc && hc->enabled() && horsecontroller::speed > 0 && gave_up_at < 0;
            if (autopilot) {
                autopilot->before_frame(now);
            } else if (riding) {
                const auto ahead = app::street_ahead(world);
                model->look(now, hc->lane(), horsecontroller::speed * 10, rider->position().z, ahead);
                for (auto d : model->due(now)) world.input_state().queue_swipe(d);
            }
            // The death panel: a look, then a gem while there is one, else give up.
            const platform::SceneObject* panel = death::instance ? death::instance->deathpanel : nullptr;
            if (model && panel && panel->active_in_hierarchy() && gave_up_at < 0) {
                if (panel_since < 0) panel_since = now;
                if (now - panel_since >= 0.5) {
                    const bool gem = prefs.get_int("totalgems") > 0;
                    if (auto* o = world.find(gem ? "gemrevive" : "giveup"))
                        if (auto* b = o->get<platform::Button>(); b && b->interactable) b->click();
                    if (!gem) gave_up_at = now;
                    panel_since = -1;
                    model->forget();
                }
            }
            world.frame(step);

            const long coins = prefs.get_int("totalcoins"), gems = prefs.get_int("totalgems");
            if (coins_before >= 0 && coins > coins_before) {
                const long delta = coins - coins_before;
                if (delta >= 20) r.kill_coins += 20 * (delta / 20);
                if (death::fillamount < fill_before - 0.01f) ++r.payout_coins;
                r.coins += delta;
            }
            if (gems_before >= 0 && gems > gems_before) r.gems_picked += gems - gems_before;
            if (gems_before >= 0 && gems < gems_before) r.gems_spent += gems_before - gems;
            coins_before = coins;
            gems_before = gems;
            fill_before = death::fillamount;

            const float speed = horsecontroller::speed * 10;
            // The autopilot gives up by itself once the gems are gone.
            if (autopilot && gave_up_at < 0 && panel && panel->active_in_hierarchy() &&
                prefs.get_int("totalgems") == 0)
                gave_up_at = now;
            if (speed > 0 && gave_up_at < 0 && now >= kGo) r.riding += step;
            if (now >= kGo && speed >= 79.9f && !death::boostt && r.top_speed_at < 0)
                r.top_speed_at = static_cast<float>(now - kGo);
            if (hc && last_speed > 0 && speed == 0 && gave_up_at < 0 && !death::bound) {
                // The lane the rider is in, not the one it is heading for.
                const int lane = static_cast<int>(std::lround(rider->position().x / 6));
                Crash c{now - kGo, last_speed, 0, 0, lane, "?"};
                const float z = rider->position().z;
                int number = 1;
                for (auto* seg : {hc->trackone, hc->tracktwo, hc->trackthree, hc->track4}) {
                    if (seg && seg->active_in_hierarchy() && z >= seg->position().z &&
                        z < seg->position().z + length) {
                        c.segment = number;
                        c.z = z - seg->position().z;
                    }
                    ++number;
                }
                float nearest = 8;
                for (const auto& a : app::street_ahead(world, 8))
                    if (a.lane == c.lane && is_hazard(a.kind) && std::abs(a.distance) < nearest) {
                        nearest = std::abs(a.distance);
                        c.kind = std::string(a.kind);
                    }
                r.crashes.push_back(c);
                r.end = c.t;
            }
            last_speed = speed;
        }
        if (r.capped) r.end = cap - kGo;
    }
    std::filesystem::remove_all(dir);
    return r;
}

void print(const Settings& s, std::uint64_t seed, const RunResult& r) {
    std::printf(
        "{\"model\":\"%s\",\"reaction\":%.2f,\"seed\":%llu,\"end\":%.2f,\"capped\":%s,\"riding\":%.2f,"
        "\"coins\":%ld,\"kill_coins\":%ld,\"payout_coins\":%ld,\"gems_picked\":%ld,\"gems_spent\":%ld,"
        "\"top_speed_at\":%.2f,\"crashes\":[",
        s.model.c_str(), s.reaction, static_cast<unsigned long long>(seed), r.end,
        r.capped ? "true" : "false", r.riding, r.coins, r.kill_coins, r.payout_coins, r.gems_picked,
        r.gems_spent, r.top_speed_at);
    for (std::size_t i = 0; i < r.crashes.size(); ++i) {
        const Crash& c = r.crashes[i];
        std::printf("%s{\"t\":%.2f,\"speed\":%.1f,\"segment\":%d,\"z\":%.1f,\"lane\":%d,\"kind\":\"%s\"}",
                    i ? "," : "", c.t, c.speed, c.segment, c.z, c.lane, c.kind.c_str());
    }
    std::printf("]}\n");
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i], v = argv[i + 1];
        if (a == "--model")
            s.model = v;
        else if (a == "--reaction")
            s.reaction = std::stod(v);
        else if (a == "--seeds")
            s.seeds = std::stoi(v);
        else if (a == "--first")
            s.first = std::stoi(v);
        else if (a == "--minutes")
            s.minutes = std::stod(v);
        else if (a == "--sight")
            s.sight = std::stof(v);
        else if (a == "--content")
            s.content = v;
        else {
            std::cerr << "hoofshot_models: unknown option \"" << a << "\"\n";
            return 2;
        }
    }
    if (!s.content.empty()) content::ContentFiles::instance().read_from(s.content);
    const float length = scenes::town_street().segment_length;
    for (int seed = s.first; seed < s.first + s.seeds; ++seed)
        print(s, static_cast<std::uint64_t>(seed), ride(s, seed, length));
    return 0;
}
