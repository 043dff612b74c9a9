/*
 * Queues best scores until a server has them. A score enters through post(), gets its replay from
 * attach(), and is handed out by take_next(), after which the client must report delivered() or
 * failed() before another can go. read() and write() carry the queue between runs as JSON.
 */
#include "sdk/boardoutbox.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace sdk {

namespace {

using nlohmann::json;

constexpr std::size_t kMostWaiting = 8;
constexpr double kFirstPauseMs = 1000;
constexpr double kLongestPauseMs = 5 * 60 * 1000;

std::int64_t integer(const json& j, const char* key) {
    const auto found = j.find(key);
    return found != j.end() && found->is_number_integer() ? found->get<std::int64_t>() : 0;
}

std::string text(const json& j, const char* key) {
    const auto found = j.find(key);
    return found != j.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

bool BoardOutbox::read(std::string_view in) {
    // Parsing without exceptions yields a discarded value for damaged text, which is no object, so
    // the function returns before touching a member.
    const auto j = json::parse(in, nullptr, false);
    if (!j.is_object()) return false;
    sent_best_ = integer(j, "sent_best");
    waiting_.clear();
    const auto list = j.find("waiting");
    if (list == j.end() || !list->is_array()) return true;
    for (const auto& w : *list) {
        if (!w.is_object()) continue;
        Waiting best{integer(w, "score"), integer(w, "posted_at"), text(w, "replay")};
        if (keeps_unattached_ || !best.replay.empty()) waiting_.push_back(std::move(best));
    }
    return true;
}

std::string BoardOutbox::write() const {
    json waiting = json::array();
    for (const auto& w : waiting_) {
        if (keeps_unattached_)
            waiting.push_back({{"score", w.score}, {"posted_at", w.mark}, {"replay", w.replay}});
        else if (!w.replay.empty())
            waiting.push_back({{"score", w.score}, {"replay", w.replay}});
    }
    return json{{"sent_best", sent_best_}, {"waiting", waiting}}.dump();
}

// Only a score above all those sent and waiting gets in: with 100 sent and 120 waiting, 110 is
// refused and 150 goes to the back. Posts therefore queue in rising order, and a full queue drops
// its lowest from the front.
bool BoardOutbox::post(std::int64_t score, std::int64_t mark) {
    if (score <= sent_best_) return false;
    for (const auto& w : waiting_)
        if (w.score >= score) return false;
    // A lower best still without its replay will never get one: the file now belongs to this one.
    std::erase_if(waiting_, [](const Waiting& w) { return w.replay.empty(); });
    waiting_.push_back({score, mark, {}});
    while (waiting_.size() > kMostWaiting) waiting_.pop_front();
    return true;
}

bool BoardOutbox::attach(const std::function<std::optional<std::string>(const Waiting&)>& replay_for) {
    bool attached = false;
    for (auto& w : waiting_) {
        if (!w.replay.empty()) continue;
        if (auto replay = replay_for(w)) {
            w.replay = std::move(*replay);
            attached = true;
        }
    }
    return attached;
}

std::optional<BoardOutbox::Waiting> BoardOutbox::take_next(double now_ms) {
    if (on_its_way_ || now_ms < next_try_ms_) return std::nullopt;
    const auto next =
        std::find_if(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return !w.replay.empty(); });
    if (next == waiting_.end()) return std::nullopt;
    on_its_way_ = true;
    // A copy: the entry stays queued until delivered(), so a failed try loses nothing.
    return *next;
}

void BoardOutbox::delivered(std::int64_t score) {
    on_its_way_ = false;
    std::erase_if(waiting_, [&](const Waiting& w) { return w.score == score; });
    sent_best_ = std::max(sent_best_, score);
    pause_ms_ = kFirstPauseMs;
}

void BoardOutbox::failed(double now_ms) {
    on_its_way_ = false;
    // Failures in a row wait 1, 2, 4 seconds and so on to 256, then 300 from the tenth; a delivery
    // starts again at 1.
    next_try_ms_ = now_ms + pause_ms_;
    pause_ms_ = std::min(kLongestPauseMs, pause_ms_ * 2);
}

}  // namespace sdk
