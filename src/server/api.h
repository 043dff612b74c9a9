#pragma once
// The leaderboard's HTTP API, /v1: registration, display names, score posts with their replays,
// the top entries, a player's own rank, achievements. Every call but registration names the
// install by its secret ("Authorization: Bearer PLAYER:SECRET"). Bad input is answered 4xx with
// {"error": what was wrong, "field": which field, when one}; one log line per request gives its
// method, path, status and time, never a secret or a body.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/ratelimiter.h"
#include "server/store.h"
#include "server/verificationqueue.h"
#include "server/verifierpool.h"

namespace httplib {
class Server;
}

namespace server {

class Api {
public:
    struct Limits {
        std::size_t body_bytes = 1 << 20;
        // Connections served at once: each keeps its thread while the client keeps it alive.
        int threads = 64;
        double posts_per_minute = 6, post_burst = 10;
        double reads_per_minute = 120, read_burst = 60;
        double registrations_per_minute = 10, registration_burst = 20;
    };
    struct Achievement {
        std::string id;
        std::string name;
        int total_steps;  // 0: unlocked by progress
    };

    Api(Store& store, VerifierPool& pool, VerificationQueue& queue, Limits limits,
        std::vector<Achievement> achievements, std::function<void(const std::string&)> log);

    // Routes /v1 on `http`, with the body limit, the JSON errors and the request log.
    void mount(httplib::Server& http);

private:
    Store& store_;
    VerifierPool& pool_;
    VerificationQueue& queue_;
    Limits limits_;
    std::vector<Achievement> achievements_;
    std::function<void(const std::string&)> log_;
    RateLimiter posts_, reads_, registrations_;
};

}  // namespace server
