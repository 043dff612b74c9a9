#pragma once
// Animation controllers: named bool, float and trigger parameters driving a small state machine
// per controller. Clips have lengths and events; an event calls the operation bound to its name.
// Controllers advance in the animation phase of the frame, in game time times their speed.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"
#include "platform/scene.h"

namespace platform {

// The state machine a controller runs: constant data, shared by every controller that uses it.
struct AnimatorGraph {
    enum class Kind : std::uint8_t { Bool, Float, Trigger };
    struct Parameter {
        std::string name;
        Kind kind = Kind::Bool;
        float initial = 0;  // bools and triggers: 0 or 1
    };
    enum class Test : std::uint8_t { IsTrue, IsFalse, Greater, Less };
    struct Condition {
        std::string parameter;
        Test test = Test::IsTrue;
        float threshold = 0;  // Greater and Less
    };
    struct Event {
        float time = 0;  // seconds into the clip
        std::string name;
    };
    struct State {
        std::string name;
        float length = 1;  // clip seconds
        bool loop = true;
        std::vector<Event> events;
    };
    struct Transition {
        std::string from;  // empty: from any state
        std::string to;
        std::vector<Condition> conditions;  // all must hold; a trigger used here is consumed
        bool at_end = false;                // also waits for the clip to finish (a loop: its first pass)
    };
    std::vector<Parameter> parameters;
    std::vector<State> states;  // the first is the entry state
    std::vector<Transition> transitions;
};

class Animator : public Component {
public:
    explicit Animator(const AnimatorGraph* graph = nullptr);
    ~Animator() override;

    void set_bool(std::string_view name, bool value);
    bool get_bool(std::string_view name) const;
    void set_float(std::string_view name, float value);
    float get_float(std::string_view name) const;
    void set_trigger(std::string_view name);
    void reset_trigger(std::string_view name);

    float speed() const { return speed_; }
    void set_speed(float speed) { speed_ = speed; }
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled) { enabled_ = enabled; }

    // Name of the state playing now ("" without a graph).
    const std::string& current_state_name() const;
    float state_time() const { return state_time_; }
    // Seconds of the playing state's clip (0 without a graph).
    float state_length() const;

    // Calls handler whenever a clip event of that name fires. An event at t fires once each time
    // the clip time passes t, t = 0 included right after entering a state and after each loop;
    // nothing fires while the clip time stands still. Handlers run inside advance(), in the order
    // they were registered for the name.
    void on_event(std::string name, std::function<void()> handler);
    // Binds an event to the script operation of the same name: bind_event<&archerbow::showarrow>(bow).
    template <auto F, class T>
    void bind_event(T& script) {
        on_event(std::string(detail::operation_name<F>()), [&script] { (script.*F)(); });
    }

    // Parameter name -> value, for inspection (bools and triggers as 0 or 1).
    const std::map<std::string, float, std::less<>>& parameters() const { return values_; }
    // Advances by dt seconds (already scaled by game time); the engine calls it once a frame.
    void advance(float dt);

private:
    bool has_machine() const { return graph_ != nullptr && !graph_->states.empty(); }
    float value(std::string_view name) const;
    void store(std::string_view name, float value);
    void take_transition();
    bool clip_finished() const;
    void enter(std::size_t state);
    bool condition_holds(const AnimatorGraph::Condition& c, const float* declared) const;
    void play(float step);
    void fire_events(float from, float to, bool from_inclusive);
    void fire(const std::string& name);

    const AnimatorGraph* graph_;
    std::map<std::string, float, std::less<>> values_;
    // The graph's names, resolved once: every frame tests the transitions, and comparing state
    // and parameter names each time cost more than the tests themselves.
    struct Edge {
        std::size_t transition;            // in the graph's list
        std::size_t target;                // the state it enters
        std::vector<const float*> values;  // per condition, its declared parameter's value (nullptr:
                                           // not declared, looked up by name)
    };
    std::vector<std::vector<Edge>> leaving_;       // per state: the transitions that may leave it, in order
    std::set<std::string, std::less<>> triggers_;  // parameters a taken transition consumes
    std::multimap<std::string, std::function<void()>, std::less<>> handlers_;
    std::vector<std::vector<std::size_t>> event_order_;  // per state: its events by time
    std::size_t state_ = 0;
    float state_time_ = 0;
    bool at_start_ = true;      // the clip's instant 0 has not been played yet
    bool looped_once_ = false;  // a looping clip has wrapped since the state was entered
    float speed_ = 1;
    bool enabled_ = true;
};

}  // namespace platform
