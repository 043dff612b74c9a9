/*
 * Holds saved values against a fixed table that gives each known key a kind (int or text) and, for
 * ints, an inclusive range. For each value, in the order given, the whole table is walked: matches
 * tells whether a rule covers the key, allowed whether the value keeps to it. The first value that
 * breaks a rule ends the walk and is returned as text; nothing is kept between calls.
 */
#include "replay/savedvaluerules.h"

#include <cstdint>
#include <string_view>

#include "engine/facilities.h"

namespace replay {

namespace {

struct Rule {
    std::string_view key;  // a key, or a stem followed by a decimal number (`numbered`)
    bool numbered;
    bool is_int;
    std::int32_t min, max;  // ints only
};

constexpr std::int32_t kBig = INT32_MAX;

// Keys this table does not name (another feature's) are left alone.
constexpr Rule kRules[] = {
    {"totalcoins", false, true, 0, kBig},
    {"totalgems", false, true, 0, kBig},
    {"heighestscore", false, true, 0, kBig},
    {"magnetduration", false, true, 0, 4},
    {"magnetdurations", false, true, 3, 12},
    {"boosttime", false, true, 0, 4},
    {"sheildtime", false, true, 0, 4},
    {"horseselected", false, true, 0, 7},
    {"day", false, true, 0, 6},
    {"FIRSTTIME", false, true, 0, 1},
    {"ARCHER", false, true, 0, kBig},
    {"HORSEUNLOCKED", true, true, 0, 1},
    {"horse", true, true, 0, 1},
    {"bow", true, true, 0, 1},
    {"arrow", true, true, 0, 1},
    {"sound", false, false, 0, 0},
    {"music", false, false, 0, 0},
    {"LastRewarded", false, false, 0, 0},
    {"ghost", false, false, 0, 0},
};

bool matches(const Rule& r, std::string_view key) {
    if (!r.numbered) return key == r.key;
    // The bare stem is no match: a number has to follow it. So "horse3" falls under the "horse"
    // rule, while "horseselected" fails at its letters and is left to the rule of its own.
    if (key.size() <= r.key.size() || key.substr(0, r.key.size()) != r.key) return false;
    for (const char c : key.substr(r.key.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

bool allowed(const Rule& r, const SavedValue& v) {
    if (v.is_int != r.is_int) return false;
    if (v.is_int) return v.int_value >= r.min && v.int_value <= r.max;
    // The one text key that is not a switch: empty or digits alone, with no bound on how many.
    if (r.key == "LastRewarded")
        return v.text_value.empty() || v.text_value.find_first_not_of("0123456789") == std::string::npos;
    return v.text_value == "on" || v.text_value == "off";
}

}  // namespace

std::optional<std::string> saved_value_refusal(const std::vector<SavedValue>& saved) {
    for (const SavedValue& v : saved)
        for (const Rule& r : kRules)
            if (matches(r, v.key) && !allowed(r, v))
                return "key=" + engine::shown_safely(v.key) + " value=" +
                       (v.is_int ? std::to_string(v.int_value) : engine::shown_safely(v.text_value));
    return std::nullopt;
}

}  // namespace replay
