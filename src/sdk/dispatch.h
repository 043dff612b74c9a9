#pragma once
// The clockwork of the SDK stand-ins. An outside SDK answers later, on its own threads; here
// "later" is a number of frames of the unscaled clock, so a run replays the same way every time
// and an answer asked for at game-time scale 0 still comes. Work for the main thread runs at the
// start of the frame it is due in; work for a worker thread starts on a real thread at the end of
// that frame and is joined before the next frame begins, so nothing it does overlaps a frame.

#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sdk {

enum class Thread { Main, Worker };

class Dispatch {
public:
    Dispatch() = default;
    Dispatch(const Dispatch&) = delete;
    Dispatch& operator=(const Dispatch&) = delete;
    ~Dispatch() { shutdown(); }

    // Runs `work` after `frames` frames (0: in the coming or current frame). Any thread may ask.
    void after(int frames, Thread where, std::function<void()> work);

    // Start of a frame: the worker of the last frame is joined, then the main-thread work that is
    // due runs in the order it was asked for. Work asked for meanwhile waits for the next frame.
    void begin_frame();
    // Start of a frame the app spends suspended (behind a full-screen advert): the frame counts,
    // so answers fall due on time, but main-thread work that is due waits for the first frame the
    // app runs again, and runs then in the order it was asked for.
    void begin_suspended_frame();
    // End of a frame: the worker-thread work that is due starts on one worker thread.
    void end_frame();
    // Waits for the last frame's worker, if one still runs.
    void join_worker();
    // Joins the worker and drops everything still waiting: nothing runs after this.
    void shutdown();

    std::int64_t frame() const { return frame_; }

private:
    struct Item {
        std::int64_t due;
        std::uint64_t seq;
        Thread where;
        std::function<void()> work;
    };
    std::vector<Item> take_due(Thread where);
    void count_frame();

    std::mutex mutex_;
    std::vector<Item> items_;
    std::uint64_t seq_ = 0;
    std::int64_t frame_ = 0;  // frames begun
    bool shut_ = false;
    std::thread worker_;
};

}  // namespace sdk
