#include "sdk/dispatch.h"

#include <algorithm>

namespace sdk {

void Dispatch::after(int frames, Thread where, std::function<void()> work) {
    std::lock_guard lock(mutex_);
    if (shut_) return;
    // Main-thread work runs at the start of a frame, so work due in the frame that asks for it
    // waits for the next one; a worker starts at the end of the frame it is due in.
    items_.push_back({frame_ + std::max(frames, 0), seq_++, where, std::move(work)});
}

std::vector<Dispatch::Item> Dispatch::take_due(Thread where) {
    std::lock_guard lock(mutex_);
    std::vector<Item> due;
    auto keep = std::stable_partition(items_.begin(), items_.end(),
                                      [&](const Item& i) { return !(i.where == where && i.due <= frame_); });
    std::move(keep, items_.end(), std::back_inserter(due));
    items_.erase(keep, items_.end());
    std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) { return a.seq < b.seq; });
    return due;
}

void Dispatch::join_worker() {
    if (worker_.joinable()) worker_.join();
}

void Dispatch::count_frame() {
    join_worker();
    std::lock_guard lock(mutex_);
    ++frame_;
}

void Dispatch::begin_frame() {
    count_frame();
    for (auto& item : take_due(Thread::Main)) item.work();
}

void Dispatch::begin_suspended_frame() {
    count_frame();
}

void Dispatch::end_frame() {
    join_worker();
    auto due = take_due(Thread::Worker);
    if (due.empty()) return;
#ifdef __EMSCRIPTEN__
    // A page has one thread: the worker's work runs where its thread would start, which no frame
    // overlaps either way.
    for (auto& item : due) item.work();
#else
    worker_ = std::thread([due = std::move(due)]() mutable {
        for (auto& item : due) item.work();
    });
#endif
}

void Dispatch::shutdown() {
    join_worker();
    std::vector<Item> dropped;
    {
        std::lock_guard lock(mutex_);
        shut_ = true;
        dropped.swap(items_);
    }
    // Dropped outside the lock: a callback's captures may ask for more work as they go.
}

}  // namespace sdk
