#pragma once
// The persistent key-value preferences store: 32-bit ints and strings under case-sensitive keys.
// Every set is seen by reads at once and is durable once the runtime's call it was made in (a
// button press, a frame call, a delayed call, ...) returns, together with the other sets of that
// call; reads never touch the disk. A key holding the other type
// reads as absent (the caller's default).

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class PrefsStore {
public:
    virtual ~PrefsStore() = default;
    virtual std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const = 0;
    virtual void set_int(std::string_view key, std::int32_t value) = 0;
    virtual std::string get_string(std::string_view key, std::string_view fallback = "") const = 0;
    virtual void set_string(std::string_view key, std::string_view value) = 0;
    virtual bool has_key(std::string_view key) const = 0;
};

}  // namespace platform
