#pragma once
// Saved progress that lives in memory only: for tests, benchmarks and tools that must not touch
// the player's file. It counts the writes of each key, so a rewrite of an equal value shows, and
// the commits a file would have seen: each write outside a group, and each outermost group that
// wrote something.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/groupedcommits.h"
#include "engine/sqliteprefsstore.h"
#include "platform/prefs.h"

namespace engine {

class MemoryPrefsStore final : public platform::PrefsStore, public GroupedCommits {
public:
    std::int32_t get_int(std::string_view key, std::int32_t fallback = 0) const override {
        auto it = ints_.find(key);
        return it == ints_.end() ? fallback : it->second;
    }
    void set_int(std::string_view key, std::int32_t value) override {
        strings_.erase(std::string(key));
        ints_[std::string(key)] = value;
        note_write(key);
    }
    std::string get_string(std::string_view key, std::string_view fallback = "") const override {
        auto it = strings_.find(key);
        return it == strings_.end() ? std::string(fallback) : it->second;
    }
    void set_string(std::string_view key, std::string_view value) override {
        ints_.erase(std::string(key));
        strings_[std::string(key)] = std::string(value);
        note_write(key);
    }
    bool has_key(std::string_view key) const override { return ints_.count(key) || strings_.count(key); }

    int writes(std::string_view key) const {
        auto it = writes_.find(key);
        return it == writes_.end() ? 0 : it->second;
    }
    int commits() const { return commits_; }
    // Every entry, by key, as a file's store lists them.
    std::vector<SqlitePrefsStore::Entry> entries() const {
        std::vector<SqlitePrefsStore::Entry> all;
        for (const auto& [key, value] : ints_) all.push_back({key, true, value, {}});
        for (const auto& [key, value] : strings_) all.push_back({key, false, 0, value});
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
        return all;
    }
    // The keys of the last commit, in the order of their writes (a key written twice, twice).
    const std::vector<std::string>& last_commit() const { return last_commit_; }

private:
    void note_write(std::string_view key) {
        ++writes_[std::string(key)];
        group_.emplace_back(key);
        if (in_group())
            hold();
        else
            commit_group();
    }
    void commit_group() override {
        ++commits_;
        last_commit_.swap(group_);
        group_.clear();
    }

    std::map<std::string, std::int32_t, std::less<>> ints_;
    std::map<std::string, std::string, std::less<>> strings_;
    std::map<std::string, int, std::less<>> writes_;
    int commits_ = 0;
    std::vector<std::string> group_, last_commit_;
};

}  // namespace engine
