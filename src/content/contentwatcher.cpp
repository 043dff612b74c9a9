/*
 * Looks at the content folder every 30 frames and reloads the active scene when the newest write
 * time differs from the last one seen.
 */
#include "content/contentwatcher.h"

#include <system_error>

#include "content/contentfiles.h"
#include "platform/scene.h"

namespace content {

namespace {
constexpr int kFramesBetweenLooks = 30;  // half a second at 60 frames a second: quick enough to edit by
}

void ContentWatcher::on_first_frame() {
    seen_ = newest();
}

void ContentWatcher::on_frame() {
    if (++frames_ < kFramesBetweenLooks) return;
    frames_ = 0;
    const auto now = newest();
    if (now == seen_) return;
    // Noted before the reload, or every later look would find the same difference and load again.
    seen_ = now;
    scene().load_async(scene().active_name());
}

std::filesystem::file_time_type ContentWatcher::newest() const {
    auto t = std::filesystem::file_time_type::min();
    // With the error code, a folder that cannot be opened gives an empty loop and the minimum
    // time.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(ContentFiles::instance().folder(), ec)) {
        const auto w = e.last_write_time(ec);
        if (!ec && w > t) t = w;
    }
    return t;
}

}  // namespace content
