#pragma once
// The stand-in for the app-services SDK: the dependency check answers after a few frames with the
// status a scenario set (available unless told otherwise), and its continuations run on a worker
// thread, as a task library would run them.

#include <memory>

#include "platform/appservices.h"
#include "sdk/dispatch.h"

namespace sdk {

class AppServicesSdk final : public platform::AppServices {
public:
    static constexpr int kCheckFrames = 5;

    explicit AppServicesSdk(Dispatch& dispatch) : dispatch_(dispatch) {}

    std::shared_ptr<platform::DependencyTask> check_and_fix_dependencies_async() override;
    platform::AppServicesApp* default_instance() override { return &app_; }

    // The status later checks report.
    void set_status(platform::DependencyStatus status) { status_ = status; }
    int checks() const { return checks_; }

private:
    class Task;
    Dispatch& dispatch_;
    platform::AppServicesApp app_;
    platform::DependencyStatus status_ = platform::DependencyStatus::Available;
    int checks_ = 0;
};

}  // namespace sdk
