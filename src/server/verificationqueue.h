#pragma once
// The posts waiting for their verdict. A post is in the store before it is queued, so a server
// stopped at any moment (even killed) finds the waiting ones again on start and verifies them;
// one verdict is written per post.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/store.h"
#include "server/verifierpool.h"

namespace server {

class VerificationQueue {
public:
    // Starts one thread per verifier worker and queues what the store still has waiting.
    VerificationQueue(Store& store, VerifierPool& pool, std::function<void(const std::string&)> log);
    ~VerificationQueue();
    VerificationQueue(const VerificationQueue&) = delete;
    VerificationQueue& operator=(const VerificationQueue&) = delete;

    void push(Submission s);
    std::size_t waiting() const;

private:
    void work();

    Store& store_;
    VerifierPool& pool_;
    std::function<void(const std::string&)> log_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Submission> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace server
