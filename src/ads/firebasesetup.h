#pragma once
// Starts the app-services SDK once per start of its object: the SDK checks (and where it can,
// repairs) what it depends on, and its default app is kept when that is available. The check's
// continuation runs on a worker thread and touches only `app` and the log.

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/appservices.h"
#include "platform/behaviour.h"
#include "platform/log.h"

class FireBaseSetup : public platform::Behaviour {
public:
    // The SDK's default app once the check has found everything; nothing else reads it.
    platform::AppServicesApp* app_handle() const { return check_->app.load(); }

private:
    void on_first_frame() override;
    void on_destroy() override;

    // What the continuation reads and writes, owned by the script and the continuation together:
    // the continuation may still be running, on its own thread, when a scene load removes the
    // script, and then writes into this, never into the script.
    struct Check {
        std::atomic<platform::AppServicesApp*> app{nullptr};
        std::atomic<platform::AppServices*> services{nullptr};  // none once the script has gone
        std::mutex mutex;                                       // guards log
        platform::Log* log = nullptr;                           // none once the script has gone
    };
    std::shared_ptr<Check> check_ = std::make_shared<Check>();
};
