#pragma once
// A saved-progress store that can make several writes durable as one. The runtime opens a group
// around each call it makes into the game (a button press, a frame call, a delayed call, a
// contact, ...), so that what one call writes, a purchase's debit and what it bought, is kept
// whole or not at all. Reads see every write at once either way; only durability waits.
// Groups nest: the outermost close commits what was held. Writes outside any group are committed
// one by one. Opening and closing cost the runtime no call into the store unless it held a write.

namespace engine {

class GroupedCommits {
public:
    void open_group() { ++depth_; }
    void close_group() {
        if (--depth_ == 0 && held_) {
            held_ = false;
            commit_group();
        }
    }
    // In the outermost group only: commits what it held so far, and the group goes on. A run of
    // calls in one group, committed after each, commits as a group around each call would.
    void commit_so_far() {
        if (held_ && depth_ == 1) {
            held_ = false;
            commit_group();
        }
    }

protected:
    ~GroupedCommits() = default;
    bool in_group() const { return depth_ > 0; }
    // A write waits for the group's end.
    void hold() { held_ = true; }
    // The outermost group closed after a write was held: everything held goes out as one.
    virtual void commit_group() = 0;

private:
    int depth_ = 0;
    bool held_ = false;
};

}  // namespace engine
