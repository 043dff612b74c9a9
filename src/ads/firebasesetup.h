#pragma once
// Starts the app-services SDK once per start of its object: the SDK checks (and where it can,
// repairs) what it depends on, and its default app is kept when that is available. The check's
// continuation runs on a worker thread and touches only `app` and the log.

#include <atomic>
#include <memory>

#include "platform/appservices.h"
#include "platform/behaviour.h"

class FireBaseSetup : public platform::Behaviour {
public:
    // The SDK's default app once the check has found everything; nothing else reads it.
    platform::AppServicesApp* app_handle() const { return app.load(); }

private:
    void on_first_frame() override;
    void on_destroy() override;

    std::atomic<platform::AppServicesApp*> app{nullptr};
    // The continuation may come after a scene load has removed this script.
    std::shared_ptr<FireBaseSetup*> self_ = std::make_shared<FireBaseSetup*>(this);
};
