#pragma once
// The shared leaderboard over HTTP, natively: requests run one at a time on a worker thread of
// the board's own, so no frame waits for the network.
//
// Beside the saved progress it keeps files of its own, never in the PrefsStore:
// "leaderboard-account" (the install's player id and secret, readable by the owner only, never
// logged), "leaderboard-outbox.json" (the bests still to send, with their replays once attached)
// and "leaderboard-last.json" (the list as it last came back). A best waits there while the server is out of
// reach and is retried with a growing pause; the replay is the "replays/best.hsr" written after the best was
// posted.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/log.h"
#include "sdk/boardoutbox.h"
#include "sdk/boardrecords.h"
#include "sdk/sharedboard.h"

namespace httplib {
class Client;
}

namespace sdk {

class OnlineBoard final : public SharedBoard {
public:
    // `url` as "http://host:port"; `folder` is the saved progress's folder. A run on a fixed step
    // (headless, a screenshot) asks `wait_for_answers`: each poll then first waits for the
    // requests in flight, so an answer lands on the frame after its request on every run. A
    // window never waits.
    OnlineBoard(std::string url, std::filesystem::path folder, platform::Log& log,
                bool wait_for_answers = false);
    ~OnlineBoard() override;
    OnlineBoard(const OnlineBoard&) = delete;
    OnlineBoard& operator=(const OnlineBoard&) = delete;

    void post_best(std::int64_t score) override;
    void refresh(std::function<void()> changed) override;
    void poll() override;
    const View& view() const override { return view_; }
    std::size_t waiting() const override { return outbox_.size(); }

private:
    // Runs `job` on the worker with a fresh connection to the server.
    void run_on_worker(std::function<void(httplib::Client&)> job);
    bool stopping();
    void answer(std::function<void()> f);
    void attach_replays();
    void send_next();
    void save_outbox() const;
    void save_last_list() const;
    void load();
    void save_account(const board::Account& a) const;
    // On the worker: the account to use, registering one if there is none yet.
    std::optional<board::Account> account_for_request(httplib::Client& c);

    std::string url_;
    std::filesystem::path folder_;
    platform::Log& log_;
    View view_;
    // Unattached bests are kept: the replay written after them is still there at the next launch.
    BoardOutbox outbox_{true};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void(httplib::Client&)>> jobs_;
    std::shared_ptr<httplib::Client> in_flight_;
    int unfinished_ = 0;  // jobs queued or running
    bool wait_for_answers_;
    std::vector<std::function<void()>> answers_;
    bool stopping_ = false;
    board::Account account_;  // the worker's alone once it runs
    std::thread worker_;
};

}  // namespace sdk
