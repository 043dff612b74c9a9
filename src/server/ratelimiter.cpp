#include "server/ratelimiter.h"

#include <algorithm>

namespace server {

bool RateLimiter::allow(const std::string& key) {
    const auto now = Clock::now();
    std::lock_guard lock(mutex_);
    // A full bucket holds nothing worth keeping: dropping idle ones keeps the table to the active.
    if (now - swept_ > std::chrono::minutes(1)) {
        std::erase_if(buckets_, [&](const auto& kv) {
            const double refill = std::chrono::duration<double>(now - kv.second.at).count() * per_second_;
            return kv.second.tokens + refill >= burst_;
        });
        swept_ = now;
    }
    auto [it, fresh] = buckets_.try_emplace(key, Bucket{burst_, now});
    auto& b = it->second;
    if (!fresh) {
        b.tokens =
            std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.at).count() * per_second_);
        b.at = now;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

}  // namespace server
