/*
 * Input collects in queues between frames, and dispatch turns it into the current frame's keys and
 * touches. The same call feeds those touches to the recogniser and passes each finished swipe to
 * the handlers. The queue calls test the closed flag before the journal, so input turned away is
 * not recorded either.
 */
#include "engine/inputstate.h"

#include <algorithm>

namespace engine {

InputState::InputState(float screen_width, float screen_height) : recogniser_(screen_width, screen_height) {}

void InputState::queue_key(platform::Key key) {
    if (closed_) return;
    if (journal_) journal_->key(key);
    queued_keys_.push_back(key);
}

void InputState::queue_touch(const platform::Touch& touch) {
    if (closed_) return;
    if (journal_) journal_->touch(touch);
    queued_touches_.push_back(touch);
}

void InputState::queue_swipe(platform::SwipeDirection direction) {
    if (closed_) return;
    if (journal_) journal_->swipe(direction);
    platform::Gesture g;
    g.direction = direction;
    queued_swipes_.push_back(g);
}

void InputState::dispatch() {
    // After the swap the queue holds the previous frame's keys, which the clear discards; touches
    // go the same way.
    keys_.swap(queued_keys_);
    queued_keys_.clear();
    touches_.swap(queued_touches_);
    queued_touches_.clear();
    // Taken into a local list, so a swipe queued by a handler waits for the next dispatch.
    std::vector<platform::Gesture> ended;
    ended.swap(queued_swipes_);
    for (const auto& t : touches_)
        if (auto g = recogniser_.feed(t)) ended.push_back(*g);
    for (const auto& g : ended) {
        // A handler may unsubscribe (or subscribe) while we walk: take a snapshot of the ids.
        std::vector<int> ids;
        for (const auto& [id, h] : handlers_) ids.push_back(id);
        for (int id : ids) {
            // Looked up again because an earlier handler may have removed this one; one added
            // meanwhile first hears the next swipe.
            auto it = handlers_.find(id);
            if (it != handlers_.end()) it->second(g);
        }
    }
}

void InputState::drop_queued() {
    queued_keys_.clear();
    queued_touches_.clear();
    queued_swipes_.clear();
}

bool InputState::key_pressed(platform::Key key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

int InputState::subscribe_swipe_end(SwipeHandler handler) {
    int id = next_id_++;
    handlers_.emplace(id, std::move(handler));
    return id;
}

void InputState::unsubscribe_swipe_end(int id) {
    handlers_.erase(id);
}

}  // namespace engine
