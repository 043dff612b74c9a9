#pragma once
// One value's bits read as another type of the same size: what std::bit_cast does, which the
// browser build's standard library does not have yet.

#include <cstring>

namespace replay {

template <class To, class From>
To same_bits(const From& from) {
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

}  // namespace replay
