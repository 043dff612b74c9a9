/*
 * Each step hands the consent SDK the next one as a guarded callback: update, load, show, then
 * load again. An error is logged and ends the chain until the object starts anew.
 */
#include "ads/ump.h"

template <class... Args>
auto UMP::Flow::guarded(void (Flow::*step)(Args...)) {
    // Captures a weak pointer, so a pending answer doesn't prolong the flow's life.
    return [weak = weak_from_this(), step](Args... args) {
        if (auto flow = weak.lock()) ((*flow).*step)(std::move(args)...);
    };
}

void UMP::on_first_frame() {
    // Must be owned by a shared_ptr before guarded is called, or weak_from_this yields an empty
    // pointer and every answer is dropped.
    flow_ = std::make_shared<Flow>(consent(), log());
    platform::ConsentRequestParameters parameters;
    parameters.tag_for_under_age_of_consent = false;
    consent().request_consent_info_update(parameters, flow_->guarded(&Flow::OnConsentInfoUpdated));
}

void UMP::Flow::OnConsentInfoUpdated(std::optional<platform::FormError> error) {
    if (error) return log_.error(platform::to_string(*error));
    if (consent_.is_consent_form_available()) LoadForm();
}

void UMP::Flow::LoadForm() {
    consent_.load_form(guarded(&Flow::OnLoadConsentForm));
}

void UMP::Flow::OnLoadConsentForm(std::shared_ptr<platform::ConsentForm> form,
                                  std::optional<platform::FormError> error) {
    if (error) return log_.error(platform::to_string(*error));
    _consentForm = std::move(form);
    // The loop's exit: any other status leaves the loaded form stored but unshown.
    if (consent_.consent_status() == platform::ConsentStatus::Required)
        _consentForm->show(guarded(&Flow::OnShowForm));
}

void UMP::Flow::OnShowForm(std::optional<platform::FormError> error) {
    if (error) return log_.error(platform::to_string(*error));
    LoadForm();
}
