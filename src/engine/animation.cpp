#include "platform/animation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <numeric>
#include <utility>

namespace platform {

namespace {
const std::string no_state;

using Kind = AnimatorGraph::Kind;
}  // namespace

Animator::Animator(const AnimatorGraph* graph) : graph_(graph) {
    if (graph_ == nullptr) return;
    for (const auto& p : graph_->parameters) {
        const float initial = p.kind == Kind::Float ? p.initial : (p.initial != 0 ? 1.0f : 0.0f);
        values_.emplace(p.name, initial);
        if (p.kind == Kind::Trigger) triggers_.insert(p.name);
    }
    // Authors list events in any order; within one advance they must still fire in clip order.
    event_order_.reserve(graph_->states.size());
    for (const auto& s : graph_->states) {
        std::vector<std::size_t> order(s.events.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(),
                         [&s](std::size_t a, std::size_t b) { return s.events[a].time < s.events[b].time; });
        event_order_.push_back(std::move(order));
    }
    const auto& states = graph_->states;
    leaving_.resize(states.size());
    for (std::size_t i = 0; i < graph_->transitions.size(); ++i) {
        const auto& t = graph_->transitions[i];
        const auto to = std::find_if(states.begin(), states.end(),
                                     [&t](const AnimatorGraph::State& s) { return s.name == t.to; });
        if (to == states.end()) continue;
        Edge edge{i, static_cast<std::size_t>(to - states.begin()), {}};
        for (const auto& c : t.conditions) {
            const auto it = values_.find(c.parameter);
            edge.values.push_back(it == values_.end() ? nullptr : &it->second);
        }
        for (std::size_t s = 0; s < states.size(); ++s)
            if (t.from.empty() || t.from == states[s].name) leaving_[s].push_back(edge);
    }
    if (has_machine()) enter(0);
}

Animator::~Animator() = default;

float Animator::value(std::string_view name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? 0.0f : it->second;
}

void Animator::store(std::string_view name, float value) {
    const auto it = values_.find(name);
    if (it != values_.end())
        it->second = value;
    else
        values_.emplace(std::string(name), value);
}

void Animator::set_bool(std::string_view name, bool value) {
    store(name, value ? 1.0f : 0.0f);
}

bool Animator::get_bool(std::string_view name) const {
    return value(name) != 0;
}

void Animator::set_float(std::string_view name, float value) {
    store(name, value);
}

float Animator::get_float(std::string_view name) const {
    return value(name);
}

// A name the graph does not declare becomes a trigger when a script first uses it as one, so a
// transition testing it consumes it like a declared trigger.
void Animator::set_trigger(std::string_view name) {
    if (values_.find(name) == values_.end()) triggers_.emplace(name);
    store(name, 1.0f);
}

void Animator::reset_trigger(std::string_view name) {
    if (values_.find(name) == values_.end()) triggers_.emplace(name);
    store(name, 0.0f);
}

const std::string& Animator::current_state_name() const {
    return has_machine() ? graph_->states[state_].name : no_state;
}

float Animator::state_length() const {
    return has_machine() ? graph_->states[state_].length : 0;
}

void Animator::on_event(std::string name, std::function<void()> handler) {
    if (handler) handlers_.emplace(std::move(name), std::move(handler));
}

void Animator::advance(float dt) {
    if (!enabled_ || !has_machine()) return;
    take_transition();
    // Clips never play backwards; a negative (or NaN) step leaves the clip where it is.
    const float step = dt * speed_;
    if (step > 0) play(step);
}

void Animator::take_transition() {
    for (const Edge& e : leaving_[state_]) {
        const auto& t = graph_->transitions[e.transition];
        if (t.from.empty() && e.target == state_) continue;
        if (t.at_end && !clip_finished()) continue;
        bool hold = true;
        for (std::size_t i = 0; hold && i < t.conditions.size(); ++i)
            hold = condition_holds(t.conditions[i], e.values[i]);
        if (!hold) continue;
        for (const auto& c : t.conditions)
            if (triggers_.count(c.parameter) != 0) store(c.parameter, 0.0f);
        enter(e.target);
        return;
    }
}

// A looping clip never rests at its end, so it counts as finished once it has wrapped.
bool Animator::clip_finished() const {
    const auto& s = graph_->states[state_];
    if (s.loop && s.length > 0) return looped_once_;
    return state_time_ >= std::max(s.length, 0.0f);
}

void Animator::enter(std::size_t state) {
    state_ = state;
    state_time_ = 0;
    at_start_ = true;
    looped_once_ = false;
}

bool Animator::condition_holds(const AnimatorGraph::Condition& c, const float* declared) const {
    const float v = declared ? *declared : value(c.parameter);
    switch (c.test) {
        case AnimatorGraph::Test::IsTrue:
            return v != 0;
        case AnimatorGraph::Test::IsFalse:
            return v == 0;
        case AnimatorGraph::Test::Greater:
            return v > c.threshold;
        case AnimatorGraph::Test::Less:
            return v < c.threshold;
    }
    return false;
}

// Each advance plays the clip interval (from, to], and the first one after entering also plays
// the instant 0. Consecutive advances therefore tile the clip without gaps or overlaps, which is
// what makes an event fire exactly once per pass whatever the frame rate. A loop wraps at its
// length: the rest of the pass up to the length, then every whole pass the step spans, then the
// new pass from its instant 0.
void Animator::play(float step) {
    const auto& s = graph_->states[state_];
    const float length = std::max(s.length, 0.0f);
    const float from = state_time_;
    const bool from_start = std::exchange(at_start_, false);
    const float to = from + step;
    if (!s.loop || length <= 0 || to < length) {
        state_time_ = std::min(to, length);
        fire_events(from, state_time_, from_start);
        return;
    }
    looped_once_ = true;
    state_time_ = std::fmod(to, length);
    fire_events(from, length, from_start);
    if (!s.events.empty()) {
        const auto passes = static_cast<std::int64_t>(std::round((to - state_time_) / length));
        for (std::int64_t i = 1; i < passes; ++i) fire_events(0, length, true);
    }
    fire_events(0, state_time_, true);
}

void Animator::fire_events(float from, float to, bool from_inclusive) {
    const auto& events = graph_->states[state_].events;
    for (const std::size_t i : event_order_[state_]) {
        const auto& e = events[i];
        if (e.time > to) break;
        if (e.time > from || (from_inclusive && e.time == from)) fire(e.name);
    }
}

// Counted up front: a handler that registers another for the same name adds it for next time.
void Animator::fire(const std::string& name) {
    auto [it, end] = handlers_.equal_range(name);
    for (auto n = std::distance(it, end); n > 0; --n, ++it) it->second();
}

}  // namespace platform
