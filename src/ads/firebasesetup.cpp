#include "ads/firebasesetup.h"

#include <string>

void FireBaseSetup::on_first_frame() {
    // The services are looked up here, on the main thread; the continuation only uses them.
    check_->services = &app_services();
    {
        std::lock_guard lock(check_->mutex);
        check_->log = &log();
    }
    app_services().check_and_fix_dependencies_async()->continue_with(
        [check = check_](platform::DependencyStatus status) {
            if (status == platform::DependencyStatus::Available) {
                // The SDK is the platform's and outlives the scripts that ask it; the handle lands
                // in the shared check even if the script goes meanwhile.
                if (auto* services = check->services.load()) check->app = services->default_instance();
                return;
            }
            std::lock_guard lock(check->mutex);
            if (check->log)
                check->log->error("Could not resolve all Firebase dependencies: " +
                                  std::string(platform::name(status)));
        });
}

void FireBaseSetup::on_destroy() {
    // A continuation still to come finds nothing of this world to use.
    check_->services = nullptr;
    std::lock_guard lock(check_->mutex);
    check_->log = nullptr;
}
