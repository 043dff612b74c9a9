/*
 * Answers a dependency check some frames after it was asked and passes the status to continuations
 * on a worker thread. Each check gets its own task, which Dispatch completes later. Continuations
 * added before that wait inside the task; later ones are posted at once with the stored result.
 */
#include "sdk/appservicessdk.h"

#include <mutex>
#include <optional>
#include <vector>

namespace sdk {

using platform::DependencyStatus;

class AppServicesSdk::Task final : public platform::DependencyTask {
public:
    explicit Task(Dispatch& dispatch) : dispatch_(dispatch) {}

    void continue_with(std::function<void(DependencyStatus)> continuation) override {
        // Looking for the result and joining the queue happen under one lock; otherwise complete()
        // could slip in between and the continuation would wait forever.
        std::lock_guard lock(mutex_);
        if (result_)
            run_on_worker(std::move(continuation), *result_);
        else
            waiting_.push_back(std::move(continuation));
    }
    // Runs on a worker thread, as the check finishes.
    void complete(DependencyStatus status) {
        std::vector<std::function<void(DependencyStatus)>> waiting;
        {
            std::lock_guard lock(mutex_);
            result_ = status;
            waiting.swap(waiting_);
        }
        // Called with the lock released, since a continuation may call continue_with() on this
        // same task and the mutex is not recursive.
        for (auto& c : waiting) c(status);
    }

private:
    void run_on_worker(std::function<void(DependencyStatus)> c, DependencyStatus status) {
        dispatch_.after(0, Thread::Worker, [c = std::move(c), status] { c(status); });
    }
    Dispatch& dispatch_;
    std::mutex mutex_;
    std::optional<DependencyStatus> result_;
    std::vector<std::function<void(DependencyStatus)>> waiting_;
};

std::shared_ptr<platform::DependencyTask> AppServicesSdk::check_and_fix_dependencies_async() {
    ++checks_;
    auto task = std::make_shared<Task>(dispatch_);
    // The status is copied now, so set_status() affects only later checks. Holding the shared
    // pointer keeps the task alive even if the caller drops it.
    dispatch_.after(kCheckFrames, Thread::Worker, [task, status = status_] { task->complete(status); });
    return task;
}

}  // namespace sdk

namespace platform {

std::string_view name(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableOther:
            // Shares the final return with any value outside the enumeration.
            break;
    }
    return "UnavailableOther";
}

}  // namespace platform
