#include "ads/firebasesetup.h"

#include <string>

#include "platform/log.h"

void FireBaseSetup::on_first_frame() {
    // The services are looked up here, on the main thread; the continuation only uses them.
    platform::AppServices* services = &app_services();
    platform::Log* log = &this->log();
    app_services().check_and_fix_dependencies_async()->continue_with(
        [weak = std::weak_ptr<FireBaseSetup*>(self_), services, log](platform::DependencyStatus status) {
            auto self = weak.lock();
            if (!self) return;
            if (status == platform::DependencyStatus::Available) {
                (*self)->app = services->default_instance();
                return;
            }
            log->error("Could not resolve all Firebase dependencies: " + std::string(platform::name(status)));
        });
}

void FireBaseSetup::on_destroy() {
    self_.reset();
}
