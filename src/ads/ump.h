#pragma once
// The consent flow, once per start of its object: the consent information is refreshed and, while
// the consent SDK says consent is required, its form is shown again after every dismissal. Its
// callbacks touch only the form field and the log.

#include <memory>
#include <optional>

#include "platform/behaviour.h"
#include "platform/consent.h"
#include "platform/log.h"

class UMP : public platform::Behaviour {
private:
    void on_first_frame() override;

    // The flow's steps and the form they keep, apart from the script: the consent SDK answers
    // where it likes, and an answer running while a scene load removes the script keeps the flow
    // alive until it returns. An answer that comes later finds no flow and does nothing.
    class Flow : public std::enable_shared_from_this<Flow> {
    public:
        Flow(platform::Consent& consent, platform::Log& log) : consent_(consent), log_(log) {}
        void OnConsentInfoUpdated(std::optional<platform::FormError> error);
        void LoadForm();
        void OnLoadConsentForm(std::shared_ptr<platform::ConsentForm> form,
                               std::optional<platform::FormError> error);
        void OnShowForm(std::optional<platform::FormError> error);
        // A callback that runs the step only while the flow lives, holding it for the step's time.
        template <class... Args>
        auto guarded(void (Flow::*step)(Args...));

    private:
        platform::Consent& consent_;
        platform::Log& log_;
        std::shared_ptr<platform::ConsentForm> _consentForm;
    };
    std::shared_ptr<Flow> flow_;
};
