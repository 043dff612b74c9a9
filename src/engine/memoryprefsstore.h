#pragma once
// Saved progress that lives in memory only: for tests, benchmarks and tools that must not touch
// the player's file. It counts the writes of each key, so a rewrite of an equal value shows.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/prefs.h"

namespace engine {

class MemoryPrefsStore final : public platform::PrefsStore {
public:
    std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const override {
        auto it = ints_.find(key);
        return it == ints_.end() ? fallback : it->second;
    }
    void set_int(std::string_view key, std::int32_t value) override {
        strings_.erase(std::string(key));
        ints_[std::string(key)] = value;
        ++writes_[std::string(key)];
    }
    std::string get_string(std::string_view key, std::string_view fallback = "") const override {
        auto it = strings_.find(key);
        return it == strings_.end() ? std::string(fallback) : it->second;
    }
    void set_string(std::string_view key, std::string_view value) override {
        ints_.erase(std::string(key));
        strings_[std::string(key)] = std::string(value);
        ++writes_[std::string(key)];
    }
    bool has_key(std::string_view key) const override { return ints_.count(key) || strings_.count(key); }

    int writes(std::string_view key) const {
        auto it = writes_.find(key);
        return it == writes_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, std::int32_t, std::less<>> ints_;
    std::map<std::string, std::string, std::less<>> strings_;
    std::map<std::string, int, std::less<>> writes_;
};

}  // namespace engine
