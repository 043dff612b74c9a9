#include "backends/web/pageboard.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/base64.h"

namespace web {

namespace {

using json = nlohmann::json;

constexpr int kTopRows = 8;
constexpr std::size_t kMostWaiting = 8;
constexpr double kLongestPauseMs = 5 * 60 * 1000;
constexpr const char* kBestReplay = "/replays/best.hsr";

// Starts a fetch to the page's own origin; its answer waits in the page's queue for take_answer.
EM_JS(void, start_call, (int id, const char* method, const char* path, const char* auth, const char* body), {
    const init = {method : UTF8ToString(method), headers : {}, cache : "no-store"};
    const a = UTF8ToString(auth);
    if (a) init.headers["Authorization"] = a;
    if (init.method != "GET") {
        init.body = UTF8ToString(body);
        init.headers["Content-Type"] = "application/json";
    }
    const answers = Module.boardAnswers || (Module.boardAnswers = []);
    // No arrow functions here: the C++ formatter would split their arrows.
    fetch(UTF8ToString(path), init)
        .then(function(r) { return r.text().then(function(t) {
                                answers.push([ id, r.status, t ]);
                            }); })
        .catch(function() {
            answers.push([ id, 0, "" ]);
        });
});

// The next answer as JSON [id, status, body], or null; the caller frees it.
EM_JS(char*, take_answer, (), {
    const q = Module.boardAnswers;
    if (!q || !q.length) return 0;
    const out = JSON.stringify(q.shift());
    const size = lengthBytesUTF8(out) + 1;
    const copy = _malloc(size);
    stringToUTF8(out, copy, size);
    return copy;
});

// The page's own storage: an item, or null; the caller frees it.
EM_JS(char*, read_item, (const char* key), {
    let v = null;
    try {
        v = localStorage.getItem(UTF8ToString(key));
    } catch (e) {
        return 0;
    }
    if (v == null) return 0;
    const size = lengthBytesUTF8(v) + 1;
    const copy = _malloc(size);
    stringToUTF8(v, copy, size);
    return copy;
});

EM_JS(void, write_item, (const char* key, const char* value), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
    } catch (e) {
        // A page that keeps nothing still plays; its bests then live as long as the page.
    }
});

std::optional<std::string> item(const char* key) {
    char* v = read_item(key);
    if (!v) return std::nullopt;
    std::string s(v);
    std::free(v);
    return s;
}

std::optional<std::string> best_replay() {
    std::ifstream in(kBestReplay, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t replay_hash() {
    const auto bytes = best_replay();
    return bytes ? std::hash<std::string>{}(*bytes) : 0;
}

}  // namespace

PageBoard::PageBoard(platform::Log& log) : log_(log) {
    load();
}

void PageBoard::load() {
    if (const auto a = item("hoofshot-leaderboard-account")) {
        const auto colon = a->find(':');
        if (colon != std::string::npos) {
            player_ = a->substr(0, colon);
            secret_ = a->substr(colon + 1);
        }
    }
    if (const auto last = item("hoofshot-leaderboard-last")) {
        const auto j = json::parse(*last, nullptr, false);
        if (j.is_object()) {
            view_.fetched = true;
            if (j["rank"].is_number_integer()) view_.rank = j["rank"].get<std::int64_t>();
            for (const auto& e : j.value("rows", json::array()))
                if (e.is_object())
                    view_.rows.push_back({e.value("rank", std::int64_t{0}), e.value("name", std::string()),
                                          e.value("score", std::int64_t{0}), e.value("you", false)});
        }
    }
    const auto text = item("hoofshot-leaderboard-outbox");
    if (!text) return;
    const auto j = json::parse(*text, nullptr, false);
    if (!j.is_object()) return;
    sent_best_ = j.value("sent_best", std::int64_t{0});
    for (const auto& w : j.value("waiting", json::array()))
        if (w.is_object() && w.value("replay", std::string()).size() > 0)
            outbox_.push_back({w.value("score", std::int64_t{0}), 0, w.value("replay", std::string())});
}

// Only bests with their replay are kept past the page: the page's replays go with it.
void PageBoard::save_outbox() const {
    json waiting = json::array();
    for (const auto& w : outbox_)
        if (!w.replay.empty()) waiting.push_back({{"score", w.score}, {"replay", w.replay}});
    write_item("hoofshot-leaderboard-outbox",
               json{{"sent_best", sent_best_}, {"waiting", waiting}}.dump().c_str());
}

void PageBoard::call(const char* method, const std::string& path, const std::string& body, Answer answer) {
    const int id = next_call_++;
    calls_[id] = std::move(answer);
    const std::string auth = player_.empty() ? "" : "Bearer " + player_ + ":" + secret_;
    start_call(id, method, path.c_str(), auth.c_str(), body.c_str());
}

void PageBoard::with_account(std::function<void(bool)> then) {
    if (!player_.empty()) return then(true);
    after_registering_.push_back(std::move(then));
    if (registering_) return;
    registering_ = true;
    call("POST", "/v1/players", "", [this](int status, const std::string& body) {
        registering_ = false;
        const auto j = json::parse(body, nullptr, false);
        const bool ok = status == 201 && j.is_object() && j["player"].is_string() && j["secret"].is_string();
        if (ok) {
            player_ = j["player"];
            secret_ = j["secret"];
            write_item("hoofshot-leaderboard-account", (player_ + ":" + secret_).c_str());
        }
        auto waiting = std::move(after_registering_);
        after_registering_.clear();
        for (auto& f : waiting) f(ok);
    });
}

void PageBoard::post_best(std::int64_t score) {
    if (score <= sent_best_) return;
    for (const auto& w : outbox_)
        if (w.score >= score) return;
    // A lower best still without its replay will never get one: the file now belongs to this one.
    std::erase_if(outbox_, [](const Waiting& w) { return w.replay.empty(); });
    outbox_.push_back({score, replay_hash(), {}});
    while (outbox_.size() > kMostWaiting) outbox_.pop_front();
}

void PageBoard::attach_replays() {
    for (auto& w : outbox_) {
        if (!w.replay.empty()) continue;
        // The page writes the run's replay once its final panel is up, after the post.
        const auto bytes = best_replay();
        if (!bytes || std::hash<std::string>{}(*bytes) == w.replay_before) continue;
        w.replay = engine::base64_encode(*bytes);
        save_outbox();
    }
}

void PageBoard::send_next() {
    if (sending_ || emscripten_get_now() < next_try_ms_) return;
    const auto next =
        std::find_if(outbox_.begin(), outbox_.end(), [](const Waiting& w) { return !w.replay.empty(); });
    if (next == outbox_.end()) return;
    sending_ = true;
    const Waiting w = *next;
    auto retry = [this] {
        sending_ = false;
        next_try_ms_ = emscripten_get_now() + backoff_ms_;
        backoff_ms_ = std::min(kLongestPauseMs, backoff_ms_ * 2);
    };
    with_account([this, w, retry](bool ok) {
        if (!ok) return retry();
        const auto body = json{{"score", w.score}, {"replay", w.replay}}.dump();
        call("POST", "/v1/scores", body, [this, w, retry](int status, const std::string&) {
            // The server no longer knows this install (a new database): the next try registers.
            if (status == 401) player_.clear();
            if (status == 0 || status == 401 || status == 429 || status >= 500) return retry();
            sending_ = false;
            std::erase_if(outbox_, [&](const Waiting& o) { return o.score == w.score; });
            sent_best_ = std::max(sent_best_, w.score);
            save_outbox();
            backoff_ms_ = 1000;
            log_.info("game services: best " + std::to_string(w.score) + " sent to the leaderboard (" +
                      std::to_string(status) + ")");
        });
    });
}

void PageBoard::refresh(std::function<void()> changed) {
    // Both reads must come back before the view changes: the top, then the player's own rank.
    auto offline = [this, changed] {
        view_.offline = true;
        if (changed) changed();
    };
    with_account([this, changed, offline](bool ok) {
        if (!ok) return offline();
        call("GET", "/v1/leaderboard?n=" + std::to_string(kTopRows), "",
             [this, changed, offline](int status, const std::string& body) {
                 const auto top = json::parse(body, nullptr, false);
                 if (status != 200 || !top.is_object()) return offline();
                 call("GET", "/v1/leaderboard/me?around=0", "",
                      [this, changed, offline, top](int status, const std::string& body) {
                          const auto me = json::parse(body, nullptr, false);
                          if (status != 200 || !me.is_object()) return offline();
                          View v;
                          v.fetched = true;
                          json rows = json::array();
                          for (const auto& e : top.value("entries", json::array())) {
                              v.rows.push_back(
                                  {e.value("rank", std::int64_t{0}), e.value("name", std::string()),
                                   e.value("score", std::int64_t{0}), e.value("player", "") == player_});
                              const auto& r = v.rows.back();
                              rows.push_back(
                                  {{"rank", r.rank}, {"name", r.name}, {"score", r.score}, {"you", r.you}});
                          }
                          if (me["rank"].is_number_integer()) v.rank = me["rank"].get<std::int64_t>();
                          view_ = v;
                          write_item("hoofshot-leaderboard-last",
                                     json{{"rank", v.rank ? json(*v.rank) : json(nullptr)}, {"rows", rows}}
                                         .dump()
                                         .c_str());
                          if (changed) changed();
                      });
             });
    });
}

void PageBoard::poll() {
    while (char* raw = take_answer()) {
        const auto j = json::parse(raw, nullptr, false);
        std::free(raw);
        if (!j.is_array() || j.size() != 3) continue;
        const auto found = calls_.find(j[0].get<int>());
        if (found == calls_.end()) continue;
        auto answer = std::move(found->second);
        calls_.erase(found);
        answer(j[1].get<int>(), j[2].get<std::string>());
    }
    attach_replays();
    send_next();
}

}  // namespace web
