#pragma once
// Resumable routines: C++20 coroutines that the engine resumes once per frame. A routine may wait
// a number of seconds of game time (it halts while the game-time scale is 0) or one frame.
//
//   platform::Routine gamemanager::CountDownToStart() {
//       co_await platform::wait_seconds(1);
//   }

#include <utility>

#include "platform/coroutine.h"

namespace platform {

class Routine {
public:
    struct promise_type {
        double wait_seconds = 0;  // what the routine waits for before its next resumption
        bool waits_time = false;
        Routine get_return_object() {
            return Routine{coro::coroutine_handle<promise_type>::from_promise(*this)};
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() noexcept;
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() { return std::exchange(handle_, {}); }

private:
    void reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_{};
};

// co_await wait_seconds(s): resume on the first frame whose game time has advanced by s.
struct wait_seconds {
    explicit constexpr wait_seconds(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().wait_seconds = seconds;
        h.promise().waits_time = true;
    }
    void await_resume() const noexcept {}
};

// co_await next_frame(): resume on the next frame.
struct next_frame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().waits_time = false; }
    void await_resume() const noexcept {}
};

}  // namespace platform
