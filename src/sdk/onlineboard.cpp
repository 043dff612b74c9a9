/*
 * Queues HTTP work as jobs for one worker thread and brings each result back as a closure that
 * poll() runs on its caller's thread. After construction, outbox_ and view_ are touched only by
 * those closures and by the methods called from outside, so neither takes the lock. mutex_ guards
 * what the two threads share: jobs, answers, the unfinished count, the stop flag and the client in
 * use. A best goes from post_best() into the outbox, gets its replay in attach_replays(), is sent
 * by send_next() and leaves the outbox once its delivery is answered.
 */
#include "sdk/onlineboard.h"

#include <httplib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "engine/base64.h"

namespace sdk {

namespace {

namespace fs = std::filesystem;

// Wall time in whole seconds, the scale of modified_seconds(), so a post can be compared with a
// replay file.
std::int64_t wall_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Gives -1 when the file cannot be examined, which is earlier than any mark of zero or more: a
// missing replay counts as not written yet.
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
        // Narrowed while the file is still empty, so the secret never lies on disk under wider
        // permissions.
        if (owner_only) fs::permissions(fresh, fs::perms::owner_read | fs::perms::owner_write);
        out << text;
        // Writes are buffered, so a full disk may only show here; failing before the rename leaves
        // the old file as it was.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(fresh, file, ec);
    return !ec;
}

// Shared ownership lets the destructor stop a client that the worker is still using.
std::shared_ptr<httplib::Client> client_for(const std::string& url) {
    auto c = std::make_shared<httplib::Client>(url);
    c->set_connection_timeout(3, 0);
    c->set_read_timeout(10, 0);
    c->set_write_timeout(10, 0);
    c->set_tcp_nodelay(true);
    return c;
}

httplib::Headers auth(const board::Account& a) {
    return {{"Authorization", board::bearer(a)}};
}

// A steady clock for the retry pauses: setting the system time neither shortens nor stretches
// them.
double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

OnlineBoard::OnlineBoard(std::string url, fs::path folder, platform::Log& log, bool wait_for_answers)
    : url_(std::move(url)), folder_(std::move(folder)), log_(log), wait_for_answers_(wait_for_answers) {
    // Runs before the thread starts, so the account can be filled in without a lock.
    load();
    worker_ = std::thread([this] {
        for (;;) {
            std::function<void(httplib::Client&)> job;
            {
                std::unique_lock lock(mutex_);
                // Stopping wins over queued jobs: those still waiting at quit are dropped, not
                // run.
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
                // Counted down after the job has left its answer, so a poll() waiting for zero
                // finds that answer in answers_.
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

// Asked between two requests of one job: stop() cuts the request under way, and this keeps the job
// from starting the next.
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
    if (const auto text = read_file(folder_ / "leaderboard-account"))
        if (const auto a = board::read_account(*text)) account_ = *a;
    if (const auto last = read_file(folder_ / "leaderboard-last.json"))
        if (const auto v = board::read_last_list(*last)) view_ = *v;
    const auto text = read_file(folder_ / "leaderboard-outbox.json");
    if (text && !outbox_.read(*text))
        log_.error("game services: the leaderboard's outbox is damaged; its waiting scores are lost");
}

void OnlineBoard::save_outbox() const {
    if (!write_file(folder_ / "leaderboard-outbox.json", outbox_.write(), false))
        log_.error("game services: cannot keep the leaderboard's outbox in \"" +
                   (folder_ / "leaderboard-outbox.json").string() + "\"");
}

void OnlineBoard::save_last_list() const {
    write_file(folder_ / "leaderboard-last.json", board::last_list_text(view_), false);
}

void OnlineBoard::save_account(const board::Account& a) const {
    if (!write_file(folder_ / "leaderboard-account", board::account_text(a) + "\n", true))
        log_.error("game services: cannot keep the leaderboard account beside the saved progress");
}

void OnlineBoard::post_best(std::int64_t score) {
    if (outbox_.post(score, wall_seconds())) save_outbox();
}

void OnlineBoard::attach_replays() {
    const auto file = folder_ / "replays" / "best.hsr";
    // A file as old as the mark counts, since both are whole seconds: with mark 1000, a replay
    // modified at 1000 is attached and one from 999 is not.
    const bool attached = outbox_.attach([&](const BoardOutbox::Waiting& w) -> std::optional<std::string> {
        // The replay is renamed into place whole once the run's final panel is up, after the post.
        if (modified_seconds(file) < w.mark) return std::nullopt;
        const auto bytes = read_file(file);
        if (!bytes) return std::nullopt;
        return engine::base64_encode(*bytes);
    });
    if (attached) save_outbox();
}

// Jobs run one at a time, so two of them cannot both register. A new account is saved before its
// first use; when registration fails nothing is kept, and the next job tries again.
std::optional<board::Account> OnlineBoard::account_for_request(httplib::Client& c) {
    if (!account_.player.empty()) return account_;
    auto res = c.Post("/v1/players", "", "application/json");
    const auto a = res ? board::registered(res->status, res->body) : std::nullopt;
    if (!a) return std::nullopt;
    account_ = *a;
    save_account(account_);
    return account_;
}

void OnlineBoard::send_next() {
    const auto w = outbox_.take_next(now_ms());
    if (!w) return;
    run_on_worker([this, w = *w](httplib::Client& c) {
        // Retry stands when no account could be had or the board is stopping; status 0 means the
        // request got no response.
        auto outcome = board::PostOutcome::Retry;
        int status = 0;
        if (const auto a = account_for_request(c); a && !stopping()) {
            auto res =
                c.Post("/v1/scores", auth(*a), board::score_body(w.score, w.replay), "application/json");
            status = res ? res->status : 0;
            outcome = board::post_outcome(status);
            // Clearing the account makes the next job register a new one; the file keeps the old
            // account until then.
            if (outcome == board::PostOutcome::Forget) account_ = {};
        }
        answer([this, w, outcome, status] {
            if (outcome != board::PostOutcome::Delivered) return outbox_.failed(now_ms());
            outbox_.delivered(w.score);
            // The best leaves the saved outbox only now, so a quit before this answer runs leaves
            // it on file for the next launch.
            save_outbox();
            log_.info("game services: best " + std::to_string(w.score) + " sent to the leaderboard (" +
                      std::to_string(status) + ")");
        });
    });
}

void OnlineBoard::refresh(std::function<void()> changed) {
    run_on_worker([this, changed = std::move(changed)](httplib::Client& c) {
        std::optional<View> v;
        // Both answers must be 200, or the list and the rank could come from different attempts.
        if (const auto a = account_for_request(c); a && !stopping()) {
            auto top = c.Get(board::top_path(), auth(*a));
            auto me = c.Get(board::rank_path(), auth(*a));
            if (top && top->status == 200 && me && me->status == 200)
                v = board::view_from_answers(top->body, me->body, a->player);
        }
        answer([this, v, changed] {
            if (v) {
                view_ = *v;
                save_last_list();
            } else {
                // The old rows stay in view, marked offline; `changed` runs after a failure too.
                view_.offline = true;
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
        // Taken out under the lock but run without it: an answer may call refresh(), which locks
        // mutex_ again and would deadlock.
        due.swap(answers_);
    }
    for (auto& f : due) f();
    // Before send_next(), so that a replay attached in this poll is already there when the next
    // best is picked.
    attach_replays();
    send_next();
}

}  // namespace sdk
