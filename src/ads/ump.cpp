#include "ads/ump.h"

#include "platform/log.h"

template <class... Args>
auto UMP::guarded(void (UMP::*handler)(Args...)) {
    return [weak = std::weak_ptr<UMP*>(self_), handler](Args... args) {
        if (auto self = weak.lock()) ((*self)->*handler)(std::move(args)...);
    };
}

void UMP::on_first_frame() {
    platform::ConsentRequestParameters parameters;
    parameters.tag_for_under_age_of_consent = false;
    consent().request_consent_info_update(parameters, guarded(&UMP::OnConsentInfoUpdated));
}

void UMP::on_destroy() {
    self_.reset();
}

void UMP::OnConsentInfoUpdated(std::optional<platform::FormError> error) {
    if (error) return log().error(platform::to_string(*error));
    if (consent().is_consent_form_available()) LoadForm();
}

void UMP::LoadForm() {
    consent().load_form(guarded(&UMP::OnLoadConsentForm));
}

void UMP::OnLoadConsentForm(std::shared_ptr<platform::ConsentForm> form,
                            std::optional<platform::FormError> error) {
    if (error) return log().error(platform::to_string(*error));
    _consentForm = std::move(form);
    if (consent().consent_status() == platform::ConsentStatus::Required)
        _consentForm->show(guarded(&UMP::OnShowForm));
}

void UMP::OnShowForm(std::optional<platform::FormError> error) {
    if (error) return log().error(platform::to_string(*error));
    LoadForm();
}
