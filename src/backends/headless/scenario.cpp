#include "backends/headless/scenario.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

namespace headless {

namespace {

const std::map<std::string, platform::SwipeDirection, std::less<>> kSwipes = {
    {"left", platform::SwipeDirection::Left},
    {"right", platform::SwipeDirection::Right},
    {"up", platform::SwipeDirection::Up},
    {"down", platform::SwipeDirection::Down},
    {"up-left", platform::SwipeDirection::UpLeft},
    {"up-right", platform::SwipeDirection::UpRight},
    {"down-left", platform::SwipeDirection::DownLeft},
    {"down-right", platform::SwipeDirection::DownRight},
};
const std::map<std::string, platform::Key, std::less<>> kKeys = {
    {"left", platform::Key::Left}, {"right", platform::Key::Right}, {"up", platform::Key::Up},
    {"down", platform::Key::Down}, {"a", platform::Key::A},         {"b", platform::Key::B},
    {"f", platform::Key::F},       {"l", platform::Key::L},
};
const std::map<std::string, platform::TouchPhase, std::less<>> kPhases = {
    {"begin", platform::TouchPhase::Began},
    {"move", platform::TouchPhase::Moved},
    {"end", platform::TouchPhase::Ended}};

bool parse_number(const std::string& word, double& out) {
    auto r = std::from_chars(word.data(), word.data() + word.size(), out);
    return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

}  // namespace

std::optional<std::vector<Command>> parse_scenario(std::istream& in, std::string& error) {
    std::vector<Command> out;
    std::string text;
    for (int line_no = 1; std::getline(in, text); ++line_no) {
        if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(line_no) + ": " + why;
            return std::nullopt;
        };
        Command c;
        c.line = line_no;
        if (!parse_number(w[0], c.at) || c.at < 0)
            return fail("expected a time in seconds, got \"" + w[0] + "\"");
        if (w.size() < 2) return fail("missing command after the time");
        const std::string& cmd = w[1];
        auto args = w.size() - 2;
        if (cmd == "swipe" || cmd == "key") {
            if (args != 1) return fail(cmd + " takes one direction");
            if (cmd == "swipe") {
                auto it = kSwipes.find(w[2]);
                if (it == kSwipes.end()) return fail("unknown swipe direction \"" + w[2] + "\"");
                c.kind = Command::Kind::Swipe;
                c.direction = it->second;
            } else {
                auto it = kKeys.find(w[2]);
                if (it == kKeys.end()) return fail("unknown key \"" + w[2] + "\"");
                c.kind = Command::Kind::Key;
                c.key = it->second;
            }
        } else if (cmd == "touch") {
            if (args != 3) return fail("touch takes begin|move|end X Y");
            auto it = kPhases.find(w[2]);
            double x, y;
            if (it == kPhases.end()) return fail("unknown touch phase \"" + w[2] + "\"");
            if (!parse_number(w[3], x) || !parse_number(w[4], y)) return fail("touch needs numeric X and Y");
            c.kind = Command::Kind::Touch;
            c.phase = it->second;
            c.x = static_cast<float>(x);
            c.y = static_cast<float>(y);
        } else if (cmd == "click") {
            if (args != 1) return fail("click takes one name");
            c.kind = Command::Kind::Click;
            c.name = w[2];
        } else if (cmd == "dump" || cmd == "quit") {
            if (args != 0) return fail(cmd + " takes no arguments");
            c.kind = cmd == "dump" ? Command::Kind::Dump : Command::Kind::Quit;
        } else {
            return fail("unknown command \"" + cmd + "\"");
        }
        out.push_back(std::move(c));
    }
    std::stable_sort(out.begin(), out.end(), [](const Command& a, const Command& b) { return a.at < b.at; });
    return out;
}

}  // namespace headless
