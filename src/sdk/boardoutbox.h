#pragma once
// The bests a shared-board client still has to send, kept the same way natively and in the page:
// a small queue of bests, each waiting for the replay of the run that made it, then sent oldest
// first, one at a time, with a growing pause after each failed try. It holds no clock and no
// storage of its own: the client says what time it is and keeps the text of write() where it
// keeps its other records.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sdk {

class BoardOutbox {
public:
    struct Waiting {
        std::int64_t score = 0;
        // Tells the replay of this best from the one kept before it: natively the wall-clock
        // second of the post (the replay must be written after it), in the page a hash of the
        // replay's bytes at the post.
        std::int64_t mark = 0;
        std::string replay;  // base64, empty until attached
    };

    // A client whose replays outlive it keeps a best still without its replay, mark and all
    // ("posted_at"); one whose replays go with it keeps only bests already attached.
    explicit BoardOutbox(bool keeps_unattached) : keeps_unattached_(keeps_unattached) {}

    // Takes what write() wrote, at any version of the game; false for damaged text, and then
    // nothing is taken.
    bool read(std::string_view text);
    std::string write() const;

    // A stored best, queued unless it is no better than one sent or waiting. False when nothing
    // changed.
    bool post(std::int64_t score, std::int64_t mark);
    // Gives each best still without a replay the one `replay_for` finds for it, if any. True when
    // one was attached.
    bool attach(const std::function<std::optional<std::string>(const Waiting&)>& replay_for);

    // The best to send now: one with its replay, when none is on its way and the pause after the
    // last failure is over. It is on its way until delivered() or failed().
    std::optional<Waiting> take_next(double now_ms);
    // The server has it (whatever its verdict): it is never sent again.
    void delivered(std::int64_t score);
    // Not delivered: tried again after a pause that doubles with each failure, up to five minutes.
    void failed(double now_ms);

    std::size_t size() const { return waiting_.size(); }

private:
    bool keeps_unattached_;
    std::deque<Waiting> waiting_;
    std::int64_t sent_best_ = 0;
    bool on_its_way_ = false;
    double next_try_ms_ = 0;
    double pause_ms_ = 1000;
};

}  // namespace sdk
