#pragma once
// Requests per key (an install, or an address for registrations) as a token bucket: a burst of
// `burst` at once, then `per_minute` spread over each minute.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    RateLimiter(double per_minute, double burst) : per_second_(per_minute / 60.0), burst_(burst) {}

    // Takes one request's token; false when the key has none left.
    bool allow(const std::string& key);

private:
    using Clock = std::chrono::steady_clock;
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };

    double per_second_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point swept_ = Clock::now();
};

}  // namespace server
