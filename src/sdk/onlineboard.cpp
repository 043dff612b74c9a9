#include "sdk/onlineboard.h"

#include <httplib.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/base64.h"

namespace sdk {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr std::chrono::seconds kLongestPause{300};
constexpr int kTopRows = 8;
constexpr std::size_t kMostWaiting = 8;

std::int64_t wall_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t modified_seconds(const fs::path& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_mtime);
}

std::optional<std::string> read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Written whole or not at all: a new file, then renamed over the old.
bool write_file(const fs::path& file, const std::string& text, bool owner_only) {
    const auto fresh = fs::path(file.string() + ".new");
    {
        std::ofstream out(fresh, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        if (owner_only) fs::permissions(fresh, fs::perms::owner_read | fs::perms::owner_write);
        out << text;
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(fresh, file, ec);
    return !ec;
}

std::shared_ptr<httplib::Client> client_for(const std::string& url) {
    auto c = std::make_shared<httplib::Client>(url);
    c->set_connection_timeout(3, 0);
    c->set_read_timeout(10, 0);
    c->set_write_timeout(10, 0);
    c->set_tcp_nodelay(true);
    return c;
}

httplib::Headers auth(const std::string& player, const std::string& secret) {
    return {{"Authorization", "Bearer " + player + ":" + secret}};
}

}  // namespace

OnlineBoard::OnlineBoard(std::string url, fs::path folder, platform::Log& log, bool wait_for_answers)
    : url_(std::move(url)), folder_(std::move(folder)), log_(log), wait_for_answers_(wait_for_answers) {
    load();
    worker_ = std::thread([this] {
        for (;;) {
            std::function<void(httplib::Client&)> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                if (stopping_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            auto client = client_for(url_);
            {
                std::lock_guard lock(mutex_);
                in_flight_ = client;
            }
            job(*client);
            {
                std::lock_guard lock(mutex_);
                in_flight_.reset();
                --unfinished_;
            }
            idle_.notify_all();
        }
    });
}

OnlineBoard::~OnlineBoard() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // A request in flight is cut short: quitting never waits for a slow server.
        if (in_flight_) in_flight_->stop();
    }
    wake_.notify_all();
    worker_.join();
}

bool OnlineBoard::stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void OnlineBoard::run_on_worker(std::function<void(httplib::Client&)> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        ++unfinished_;
    }
    wake_.notify_one();
}

void OnlineBoard::answer(std::function<void()> f) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(f));
}

void OnlineBoard::load() {
    if (const auto text = read_file(folder_ / "leaderboard-account")) {
        const auto colon = text->find(':');
        if (colon != std::string::npos)
            account_ = {text->substr(0, colon),
                        text->substr(colon + 1, text->find_first_of("\r\n") - colon - 1)};
    }
    if (const auto last = read_file(folder_ / "leaderboard-last.json")) {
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
    const auto text = read_file(folder_ / "leaderboard-outbox.json");
    if (!text) return;
    const auto j = json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        log_.error("game services: the leaderboard's outbox is damaged; its waiting scores are lost");
        return;
    }
    sent_best_ = j.value("sent_best", std::int64_t{0});
    for (const auto& w : j.value("waiting", json::array()))
        if (w.is_object())
            outbox_.push_back({w.value("score", std::int64_t{0}), w.value("posted_at", std::int64_t{0}),
                               w.value("replay", std::string())});
}

void OnlineBoard::save_outbox() const {
    json waiting = json::array();
    for (const auto& w : outbox_)
        waiting.push_back({{"score", w.score}, {"posted_at", w.posted_at}, {"replay", w.replay}});
    if (!write_file(folder_ / "leaderboard-outbox.json",
                    json{{"sent_best", sent_best_}, {"waiting", waiting}}.dump(), false))
        log_.error("game services: cannot keep the leaderboard's outbox in \"" +
                   (folder_ / "leaderboard-outbox.json").string() + "\"");
}

// The list as it last came back, for the screen of a later launch that cannot reach the server.
void OnlineBoard::save_last_list() const {
    json rows = json::array();
    for (const auto& r : view_.rows)
        rows.push_back({{"rank", r.rank}, {"name", r.name}, {"score", r.score}, {"you", r.you}});
    write_file(folder_ / "leaderboard-last.json",
               json{{"rank", view_.rank ? json(*view_.rank) : json(nullptr)}, {"rows", rows}}.dump(), false);
}

void OnlineBoard::save_account(const Account& a) const {
    if (!write_file(folder_ / "leaderboard-account", a.player + ":" + a.secret + "\n", true))
        log_.error("game services: cannot keep the leaderboard account beside the saved progress");
}

void OnlineBoard::post_best(std::int64_t score) {
    if (score <= sent_best_) return;
    for (const auto& w : outbox_)
        if (w.score >= score) return;
    // A lower best still without its replay will never get one: the file now belongs to this one.
    std::erase_if(outbox_, [](const Waiting& w) { return w.replay.empty(); });
    outbox_.push_back({score, wall_seconds(), {}});
    while (outbox_.size() > kMostWaiting) outbox_.pop_front();
    save_outbox();
}

void OnlineBoard::attach_replays() {
    const auto file = folder_ / "replays" / "best.hsr";
    for (auto& w : outbox_) {
        if (!w.replay.empty()) continue;
        // The replay is renamed into place whole once the run's final panel is up, after the post.
        if (modified_seconds(file) < w.posted_at) continue;
        if (const auto bytes = read_file(file)) {
            w.replay = engine::base64_encode(*bytes);
            save_outbox();
        }
    }
}

std::optional<OnlineBoard::Account> OnlineBoard::account_for_request(httplib::Client& c) {
    if (!account_.player.empty()) return account_;
    auto res = c.Post("/v1/players", "", "application/json");
    if (!res || res->status != 201) return std::nullopt;
    const auto j = json::parse(res->body, nullptr, false);
    if (!j.is_object() || !j["player"].is_string() || !j["secret"].is_string()) return std::nullopt;
    account_ = {j["player"], j["secret"]};
    save_account(account_);
    return account_;
}

void OnlineBoard::send_next() {
    if (sending_ || Clock::now() < next_try_) return;
    const auto next =
        std::find_if(outbox_.begin(), outbox_.end(), [](const Waiting& w) { return !w.replay.empty(); });
    if (next == outbox_.end()) return;
    sending_ = true;
    const Waiting w = *next;
    run_on_worker([this, w](httplib::Client& c) {
        // What became of the post: delivered (whatever the verdict), to try again, or a stale account.
        enum class Outcome { Sent, Retry, Forget };
        Outcome outcome = Outcome::Retry;
        int status = 0;
        if (const auto a = account_for_request(c); a && !stopping()) {
            auto res = c.Post("/v1/scores", auth(a->player, a->secret),
                              json{{"score", w.score}, {"replay", w.replay}}.dump(), "application/json");
            status = res ? res->status : 0;
            outcome = status == 401                                   ? Outcome::Forget
                      : status == 0 || status == 429 || status >= 500 ? Outcome::Retry
                                                                      : Outcome::Sent;
            // The server no longer knows this install (a new database): the next try registers.
            if (outcome == Outcome::Forget) account_ = {};
        }
        answer([this, w, outcome, status] {
            sending_ = false;
            if (outcome == Outcome::Sent) {
                std::erase_if(outbox_, [&](const Waiting& o) { return o.score == w.score; });
                sent_best_ = std::max(sent_best_, w.score);
                save_outbox();
                backoff_ = std::chrono::seconds(1);
                log_.info("game services: best " + std::to_string(w.score) + " sent to the leaderboard (" +
                          std::to_string(status) + ")");
                return;
            }
            next_try_ = Clock::now() + backoff_;
            backoff_ = std::min(kLongestPause, backoff_ * 2);
        });
    });
}

void OnlineBoard::refresh(std::function<void()> changed) {
    run_on_worker([this, changed = std::move(changed)](httplib::Client& c) {
        View v;
        v.offline = true;
        if (const auto a = account_for_request(c); a && !stopping()) {
            auto top = c.Get("/v1/leaderboard?n=" + std::to_string(kTopRows), auth(a->player, a->secret));
            auto me = c.Get("/v1/leaderboard/me?around=0", auth(a->player, a->secret));
            if (top && top->status == 200 && me && me->status == 200) {
                const auto t = json::parse(top->body, nullptr, false);
                const auto m = json::parse(me->body, nullptr, false);
                if (t.is_object() && m.is_object()) {
                    v.offline = false;
                    for (const auto& e : t.value("entries", json::array()))
                        v.rows.push_back({e.value("rank", std::int64_t{0}), e.value("name", std::string()),
                                          e.value("score", std::int64_t{0}),
                                          e.value("player", "") == a->player});
                    if (m["rank"].is_number_integer()) v.rank = m["rank"].get<std::int64_t>();
                }
            }
        }
        answer([this, v, changed] {
            if (v.offline) {
                view_.offline = true;
            } else {
                view_ = v;
                view_.fetched = true;
                save_last_list();
            }
            if (changed) changed();
        });
    });
}

void OnlineBoard::poll() {
    std::vector<std::function<void()>> due;
    {
        std::unique_lock lock(mutex_);
        if (wait_for_answers_) idle_.wait(lock, [&] { return unfinished_ == 0; });
        due.swap(answers_);
    }
    for (auto& f : due) f();
    attach_replays();
    send_next();
}

}  // namespace sdk
