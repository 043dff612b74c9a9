/*
 * Resumes started coroutines one step at a time; ending or stopping one only clears its owner, so
 * indices stay valid until sweep() destroys the handles and erases the entries.
 */
#include "engine/routines.h"

namespace engine {

std::size_t Routines::add(platform::Behaviour& owner, platform::Routine::Handle handle) {
    entries_.push_back({&owner, handle, 0, -1});
    return entries_.size() - 1;
}

bool Routines::due(std::size_t i, double now, std::int64_t frame) const {
    const Entry& r = entries_[i];
    if (!r.owner) return false;
    return r.resume_frame >= 0 ? frame >= r.resume_frame : r.resume_at <= now;
}

void Routines::step(std::size_t i, const Clock& clock) {
    auto h = entries_[i].handle;
    h.resume();
    Entry& r = entries_[i];  // fetched again: the routine may have started others
    if (h.done()) {
        r.owner = nullptr;
        return;
    }
    auto& p = h.promise();
    if (p.waits_time) {
        r.resume_at = clock.time() + p.wait_seconds;
        // -1 makes due() compare resume_at; a frame number left from an earlier wait would make
        // the routine due too soon.
        r.resume_frame = -1;
    } else {
        r.resume_frame = clock.frame_count() + 1;
    }
}

void Routines::stop_of(const platform::Behaviour& owner) {
    for (auto& r : entries_)
        if (r.owner == &owner) r.owner = nullptr;
}

void Routines::sweep() {
    std::erase_if(entries_, [](Entry& r) {
        if (r.owner) return false;
        r.handle.destroy();
        return true;
    });
}

void Routines::destroy_all() {
    // Entries that ended or stopped but were not yet swept still hold their frames, so they are
    // destroyed here too.
    for (auto& r : entries_) r.handle.destroy();
    entries_.clear();
}

}  // namespace engine
