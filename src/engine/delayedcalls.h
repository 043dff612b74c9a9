#pragma once
// The calls scripts ask for after a delay, once or again and again (platform::Behaviour::schedule),
// kept in due order: the earliest first, ties in the order they were asked for. The world takes
// out what is due once a frame and makes the calls.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/behaviour.h"

namespace engine {

// Heap order for what is due: the earliest due time on top, ties in the order they were asked for.
struct DueLater {
    bool operator()(const auto& a, const auto& b) const {
        return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
};

class DelayedCalls {
public:
    struct Call {
        double due;
        std::uint64_t seq;
        platform::Behaviour* target;
        platform::Behaviour::Thunk fn;
        float period;  // < 0: once
        std::string_view name;
    };

    void add(double due, platform::Behaviour& target, platform::Behaviour::Thunk fn, float period,
             std::string_view name);
    // The target has gone: none of its calls comes.
    void drop(const platform::Behaviour& target);
    // Takes out the calls due by `now`, in due order. Calls added while they are made wait for the
    // next take, even those due by now.
    const std::vector<Call>& take_due(double now);
    // A repeating call taken out comes again one period on (a ten-thousandth of a second at
    // least), after every call added before this.
    void repeat(const Call& call);

private:
    std::vector<Call> heap_;
    std::vector<Call> due_;  // kept to spare an allocation a frame
    std::uint64_t seq_ = 0;
};

}  // namespace engine
