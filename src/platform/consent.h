#pragma once
// The consent SDK: the consent information for the player's region, and the consent form.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct ConsentRequestParameters {
    bool tag_for_under_age_of_consent = false;
};

struct FormError {
    int code = 0;
    std::string message;
};
// The platform's own rendering of an error: "Error 3: the form could not be loaded."
std::string to_string(const FormError& error);

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    // Puts the form in front of the player; the callback runs when it is dismissed.
    virtual void show(std::function<void(std::optional<FormError>)> on_dismissed) = 0;
};

class Consent {
public:
    virtual ~Consent() = default;
    virtual void request_consent_info_update(const ConsentRequestParameters& parameters,
                                             std::function<void(std::optional<FormError>)> done) = 0;
    virtual bool is_consent_form_available() const = 0;
    virtual ConsentStatus consent_status() const = 0;
    virtual void load_form(
        std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> done) = 0;
};

}  // namespace platform
