/*
 * Hands waiting submissions to worker threads, which decode the replay, have the pool judge it and
 * write the verdict to the store. push() and the workers share queue_ and stopping_ under mutex_,
 * and ready_ wakes a worker when either changes.
 */
#include "server/verificationqueue.h"

#include "engine/base64.h"

namespace server {

VerificationQueue::VerificationQueue(Store& store, VerifierPool& pool,
                                     std::function<void(const std::string&)> log)
    : store_(store), pool_(pool), log_(std::move(log)) {
    // No lock is needed yet, since the threads start only after the queue is filled.
    for (auto& s : store_.pending()) queue_.push_back(std::move(s));
    if (!queue_.empty()) log_("verifying " + std::to_string(queue_.size()) + " waiting posts");
    for (int i = 0; i < pool_.workers(); ++i) threads_.emplace_back([this] { work(); });
}

VerificationQueue::~VerificationQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    // A worker in the middle of a verification finishes it first, so this waits that long.
    for (auto& t : threads_) t.join();
}

void VerificationQueue::push(Submission s) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(s));
    }
    ready_.notify_one();
}

std::size_t VerificationQueue::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void VerificationQueue::work() {
    for (;;) {
        Submission s;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            // Stopping wins over a filled queue: posts not yet taken stay pending in the store.
            if (stopping_) return;
            s = std::move(queue_.front());
            queue_.pop_front();
        }
        // Runs outside the lock, so a long verification holds up neither push() nor the other
        // workers.
        const auto bytes = engine::base64_decode(s.replay);
        const auto outcome = bytes ? pool_.verify(s.build, *bytes, s.claim)
                                   : VerifierOutcome{false, 0, "unreadable reason=base64"};
        try {
            if (outcome.accepted)
                store_.accept(s.id, outcome.score);
            else
                store_.refuse(s.id, outcome.reason);
            log_("post " + std::to_string(s.id) +
                 (outcome.accepted ? " accepted" : " refused: " + outcome.reason));
        } catch (const StoreError& e) {
            // The post stays waiting in the store; the next start verifies it again.
            log_(std::string("post ") + std::to_string(s.id) + " not recorded: " + e.what());
        }
    }
}

}  // namespace server
