#pragma once
// The app-services SDK: the asynchronous check of the platform services it depends on, and its
// default app handle.

#include <functional>
#include <memory>
#include <string_view>

namespace platform {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdateRequired,
    UnavailableUpdating,
    UnavailableOther,
};
// The status's own name, "UnavailableMissing".
std::string_view name(DependencyStatus status);

// The task a dependency check returns. A continuation runs where the task library schedules it,
// which may be a worker thread.
class DependencyTask {
public:
    virtual ~DependencyTask() = default;
    virtual void continue_with(std::function<void(DependencyStatus)> continuation) = 0;
};

// The SDK's default app: a handle only, the game calls nothing on it.
class AppServicesApp {
public:
    virtual ~AppServicesApp() = default;
};

class AppServices {
public:
    virtual ~AppServices() = default;
    virtual std::shared_ptr<DependencyTask> check_and_fix_dependencies_async() = 0;
    virtual AppServicesApp* default_instance() = 0;
};

}  // namespace platform
