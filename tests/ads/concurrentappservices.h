#pragma once
// An app-services SDK that answers as a real task library may: every continuation runs on a
// thread of its own, and waits there until the test releases it: inside the SDK when it asks for
// the default app, before it starts when the check failed. So the test decides what the main thread does
// meanwhile (a scene load that removes the script that asked), and a continuation that still writes into the
// removed script is a use-after-free on every run, not only on an unlucky one.

#include <atomic>
#include <functional>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "platform/appservices.h"

namespace ads_test {

class ConcurrentAppServices final : public platform::AppServices {
public:
    explicit ConcurrentAppServices(platform::DependencyStatus status) : status_(status) {}
    ~ConcurrentAppServices() override {
        release();
        join();
    }

    std::shared_ptr<platform::DependencyTask> check_and_fix_dependencies_async() override {
        return std::make_shared<Task>(*this);
    }
    platform::AppServicesApp* default_instance() override {
        asked_ = true;
        latch_.wait();
        return &app_;
    }

    // Lets the waiting continuations go on.
    void release() {
        if (!released_.exchange(true)) latch_.count_down();
    }
    void join() {
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }
    // A continuation is inside default_instance(), waiting for release().
    bool waiting_in_sdk() const { return asked_; }
    const platform::AppServicesApp* app() const { return &app_; }

private:
    class Task final : public platform::DependencyTask {
    public:
        explicit Task(ConcurrentAppServices& sdk) : sdk_(sdk) {}
        void continue_with(std::function<void(platform::DependencyStatus)> continuation) override {
            sdk_.threads_.emplace_back([&sdk = sdk_, c = std::move(continuation), s = sdk_.status_] {
                if (s != platform::DependencyStatus::Available) sdk.latch_.wait();
                c(s);
            });
        }

    private:
        ConcurrentAppServices& sdk_;
    };

    platform::DependencyStatus status_;
    platform::AppServicesApp app_;
    std::latch latch_{1};
    std::atomic<bool> released_{false};
    std::atomic<bool> asked_{false};
    std::vector<std::thread> threads_;
};

}  // namespace ads_test
