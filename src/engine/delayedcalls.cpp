/*
 * Holds pending calls in a heap by due time, with seq_ settling ties. take_due moves what is due
 * into due_, and repeat sends a call back through add under a new number.
 */
#include "engine/delayedcalls.h"

#include <algorithm>

namespace engine {

// name is kept as a view, so its characters must outlive the call.
void DelayedCalls::add(double due, platform::Behaviour& target, platform::Behaviour::Thunk fn, float period,
                       std::string_view name) {
    heap_.push_back({due, seq_++, &target, fn, period, name});
    std::push_heap(heap_.begin(), heap_.end(), DueLater{});
}

void DelayedCalls::drop(const platform::Behaviour& target) {
    auto gone =
        std::remove_if(heap_.begin(), heap_.end(), [&](const Call& c) { return c.target == &target; });
    if (gone != heap_.end()) {
        heap_.erase(gone, heap_.end());
        // Removing from the middle breaks the heap order, so it is rebuilt.
        std::make_heap(heap_.begin(), heap_.end(), DueLater{});
    }
}

const std::vector<DelayedCalls::Call>& DelayedCalls::take_due(double now) {
    due_.clear();
    while (!heap_.empty() && heap_.front().due <= now) {
        std::pop_heap(heap_.begin(), heap_.end(), DueLater{});
        due_.push_back(heap_.back());
        heap_.pop_back();
    }
    return due_;
}

void DelayedCalls::repeat(const Call& call) {
    // Counted from the due time, not from now, so lateness does not add up: due 1.0 with period
    // 0.5 gives 1.5 even if taken at 1.02.
    add(call.due + std::max(call.period, 1e-4f), *call.target, call.fn, call.period, call.name);
}

}  // namespace engine
