#pragma once
// The shared leaderboard from a page served by hoofshot-server: the page's own origin answers
// the board's calls, made with the browser's fetch, so no frame waits for the network. Answers
// are queued by the page's script and taken on the main thread in poll().
//
// The install's player id and secret, the bests still to send and the last list live in the
// page's own storage under keys of the board's own ("hoofshot-leaderboard-…"), never among the
// saved progress's items. A best goes with the replay the page keeps of that run
// ("/replays/best.hsr" in the build's own files), once it has been written after the post.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/log.h"
#include "sdk/boardoutbox.h"
#include "sdk/boardrecords.h"
#include "sdk/sharedboard.h"

namespace web {

class PageBoard final : public sdk::SharedBoard {
public:
    explicit PageBoard(platform::Log& log);

    void post_best(std::int64_t score) override;
    void refresh(std::function<void()> changed) override;
    void poll() override;
    const View& view() const override { return view_; }
    std::size_t waiting() const override { return outbox_.size(); }

private:
    using Answer = std::function<void(int status, const std::string& body)>;

    // A call to the page's origin; `answer` runs in a later poll (status 0: no answer).
    void call(const char* method, const std::string& path, const std::string& body, Answer answer);
    // Runs `then(true)` once the install has an account, registering one if need be.
    void with_account(std::function<void(bool)> then);
    void attach_replays();
    void send_next();
    void load();
    void save_outbox() const;

    platform::Log& log_;
    View view_;
    // Only bests with their replay are kept past the page: the page's replays go with it.
    sdk::BoardOutbox outbox_{false};
    sdk::board::Account account_;
    bool registering_ = false;
    std::vector<std::function<void(bool)>> after_registering_;
    int next_call_ = 1;
    std::map<int, Answer> calls_;
};

}  // namespace web
