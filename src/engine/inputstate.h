#pragma once
// Input of the current frame behind platform::Input: keys pressed, raw touches, and the swipe
// ends that the recogniser reported. A backend queues what happened since the last frame; the
// input phase of the frame makes it current and calls the swipe handlers.

#include <map>
#include <vector>

#include "engine/journal.h"
#include "engine/swiperecogniser.h"
#include "platform/input.h"

namespace engine {

class InputState final : public platform::Input {
public:
    InputState(float screen_width, float screen_height);

    // From the backend, between frames.
    void queue_key(platform::Key key);
    void queue_touch(const platform::Touch& touch);
    // A swipe already recognised (scenario scripts say "swipe left").
    void queue_swipe(platform::SwipeDirection direction);
    // The screen's size in pixels changed: swipes are judged by the new size.
    void set_screen(float width, float height) { recogniser_.set_screen(width, height); }
    // Queued input is told to `journal` as it comes; nullptr for none.
    void set_journal(Journal* journal) { journal_ = journal; }
    // While closed, nothing queued reaches the game or its journal (a replay plays in its place).
    void set_closed(bool closed) { closed_ = closed; }

    // The input phase: the queued input becomes this frame's, swipe handlers run.
    void dispatch();
    // Input given while something stands in front of the game (an advert, the consent form) never
    // reaches it.
    void drop_queued();

    bool key_pressed(platform::Key key) const override;
    const std::vector<platform::Touch>& touches() const override { return touches_; }
    int subscribe_swipe_end(SwipeHandler handler) override;
    void unsubscribe_swipe_end(int id) override;

private:
    SwipeRecogniser recogniser_;
    std::vector<platform::Key> queued_keys_, keys_;
    std::vector<platform::Touch> queued_touches_, touches_;
    std::vector<platform::Gesture> queued_swipes_;
    std::map<int, SwipeHandler> handlers_;  // by id: subscription order
    int next_id_ = 1;
    Journal* journal_ = nullptr;
    bool closed_ = false;
};

}  // namespace engine
