#pragma once
// The consent flow, once per start of its object: the consent information is refreshed and, while
// the consent SDK says consent is required, its form is shown again after every dismissal. Its
// callbacks touch only the form field and the log.

#include <memory>
#include <optional>

#include "platform/behaviour.h"
#include "platform/consent.h"

class UMP : public platform::Behaviour {
private:
    void on_first_frame() override;
    void on_destroy() override;
    void OnConsentInfoUpdated(std::optional<platform::FormError> error);
    void LoadForm();
    void OnLoadConsentForm(std::shared_ptr<platform::ConsentForm> form,
                           std::optional<platform::FormError> error);
    void OnShowForm(std::optional<platform::FormError> error);
    // A callback that runs only while this script lives: the SDK may answer after a scene load.
    template <class... Args>
    auto guarded(void (UMP::*handler)(Args...));

    std::shared_ptr<platform::ConsentForm> _consentForm;
    std::shared_ptr<UMP*> self_ = std::make_shared<UMP*>(this);
};
