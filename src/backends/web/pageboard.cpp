/*
 * Sends the player's bests to the page's origin and fetches the shared list, with no caller
 * waiting on the network. call() files a callback under a number, the page's script queues the
 * reply, and poll() hands it to that callback, so answers arrive only while poll() keeps being
 * called. Posting and refreshing both pass through with_account(), which shares one registration
 * among those waiting.
 */
#include "backends/web/pageboard.h"

#include <emscripten.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>

#include "backends/web/pageitems.h"
#include "engine/base64.h"

namespace web {

namespace {

using json = nlohmann::json;

constexpr const char* kBestReplay = "/replays/best.hsr";

// Starts a fetch to the page's own origin; its answer waits in the page's queue for take_answer.
EM_JS(void, start_call, (int id, const char* method, const char* path, const char* auth, const char* body), {
    const init = {method : UTF8ToString(method), headers : {}, cache : "no-store"};
    const a = UTF8ToString(auth);
    if (a) init.headers["Authorization"] = a;
    if (init.method != "GET") {
        // fetch rejects a GET that carries a body, so only the other methods get one.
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

std::optional<std::string> best_replay() {
    std::ifstream in(kBestReplay, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// std::hash promises equal results only within one run of the program, so the value suits
// comparisons inside a run, not between page loads.
std::int64_t hash_of(const std::string& bytes) {
    return static_cast<std::int64_t>(std::hash<std::string>{}(bytes));
}

std::int64_t replay_hash() {
    const auto bytes = best_replay();
    return bytes ? hash_of(*bytes) : 0;
}

}  // namespace

PageBoard::PageBoard(platform::Log& log) : log_(log) {
    load();
}

void PageBoard::load() {
    if (const auto a = page_items::read("hoofshot-leaderboard-account"))
        if (const auto account = sdk::board::read_account(*a)) account_ = *account;
    if (const auto last = page_items::read("hoofshot-leaderboard-last"))
        if (const auto v = sdk::board::read_last_list(*last)) view_ = *v;
    if (const auto text = page_items::read("hoofshot-leaderboard-outbox")) outbox_.read(*text);
}

void PageBoard::save_outbox() const {
    // A page whose storage keeps nothing still plays; its bests then live as long as the page.
    page_items::write("hoofshot-leaderboard-outbox", outbox_.write());
}

void PageBoard::call(const char* method, const std::string& path, const std::string& body, Answer answer) {
    const int id = next_call_++;
    calls_[id] = std::move(answer);
    // Without an account this is empty and the script sends no Authorization header; the
    // registering call itself goes out that way.
    const std::string auth = account_.player.empty() ? "" : sdk::board::bearer(account_);
    // The script copies the strings during this call, so they may die on return; the callback
    // waits in calls_ until poll() finds its id.
    start_call(id, method, path.c_str(), auth.c_str(), body.c_str());
}

// `then` runs at once when there is an account, otherwise in a later poll(). Callers that arrive
// during a registration join its queue, so a refresh and a waiting best cost one POST between
// them.
void PageBoard::with_account(std::function<void(bool)> then) {
    if (!account_.player.empty()) return then(true);
    after_registering_.push_back(std::move(then));
    if (registering_) return;
    registering_ = true;
    call("POST", "/v1/players", "", [this](int status, const std::string& body) {
        // Cleared before the queue runs, so a callback that asks again after a failure can start a
        // new registration.
        registering_ = false;
        const auto a = sdk::board::registered(status, body);
        const bool ok = a.has_value();
        if (ok) {
            account_ = *a;
            page_items::write("hoofshot-leaderboard-account", sdk::board::account_text(account_));
        }
        // Callbacks may call with_account() and grow the member list, so the loop walks a list of
        // its own.
        auto waiting = std::move(after_registering_);
        after_registering_.clear();
        for (auto& f : waiting) f(ok);
    });
}

void PageBoard::post_best(std::int64_t score) {
    // The mark is the hash of the replay on file at the post, before this run's own is written;
    // attach_replays() waits for the file to differ from it.
    if (outbox_.post(score, replay_hash())) save_outbox();
}

void PageBoard::attach_replays() {
    const bool attached =
        outbox_.attach([](const sdk::BoardOutbox::Waiting& w) -> std::optional<std::string> {
            // The page writes the run's replay once its final panel is up, after the post.
            const auto bytes = best_replay();
            // With a mark of 5, a file still hashing to 5 is the earlier one and the best keeps
            // waiting; once the file hashes to 7 it is encoded and attached.
            if (!bytes || hash_of(*bytes) == w.mark) return std::nullopt;
            return engine::base64_encode(*bytes);
        });
    if (attached) save_outbox();
}

void PageBoard::send_next() {
    const auto w = outbox_.take_next(emscripten_get_now());
    if (!w) return;
    // The best is captured by value because registration may finish many polls after this function
    // returns.
    with_account([this, w = *w](bool ok) {
        if (!ok) return outbox_.failed(emscripten_get_now());
        call("POST", "/v1/scores", sdk::board::score_body(w.score, w.replay),
             [this, w](int status, const std::string&) {
                 const auto outcome = sdk::board::post_outcome(status);
                 // An empty account makes the next with_account() register anew; this post still
                 // counts as failed below, since Forget is not Delivered.
                 if (outcome == sdk::board::PostOutcome::Forget) account_ = {};
                 if (outcome != sdk::board::PostOutcome::Delivered)
                     return outbox_.failed(emscripten_get_now());
                 outbox_.delivered(w.score);
                 save_outbox();
                 log_.info("game services: best " + std::to_string(w.score) + " sent to the leaderboard (" +
                           std::to_string(status) + ")");
             });
    });
}

void PageBoard::refresh(std::function<void()> changed) {
    // Both reads must come back before the view changes: the top, then the player's own rank.
    auto offline = [this, changed] {
        // Only the flag changes, so the list already held stays in the view.
        view_.offline = true;
        if (changed) changed();
    };
    with_account([this, changed, offline](bool ok) {
        if (!ok) return offline();
        call("GET", sdk::board::top_path(), "", [this, changed, offline](int status, const std::string& top) {
            if (status != 200) return offline();
            call("GET", sdk::board::rank_path(), "",
                 [this, changed, offline, top](int status, const std::string& rank) {
                     const auto v = status == 200 ? sdk::board::view_from_answers(top, rank, account_.player)
                                                  : std::nullopt;
                     if (!v) return offline();
                     view_ = *v;
                     page_items::write("hoofshot-leaderboard-last", sdk::board::last_list_text(view_));
                     if (changed) changed();
                 });
        });
    });
}

void PageBoard::poll() {
    while (char* raw = take_answer()) {
        // Parsing without exceptions turns bad text into a discarded value, which fails the array
        // test below.
        const auto j = json::parse(raw, nullptr, false);
        std::free(raw);
        if (!j.is_array() || j.size() != 3) continue;
        const auto found = calls_.find(j[0].get<int>());
        if (found == calls_.end()) continue;
        // Taken out of the map before it runs, so an id is answered once and the callback may
        // start further calls.
        auto answer = std::move(found->second);
        calls_.erase(found);
        answer(j[1].get<int>(), j[2].get<std::string>());
    }
    // Attaching comes first so that a replay found now can leave in the same poll.
    attach_replays();
    send_next();
}

}  // namespace web
