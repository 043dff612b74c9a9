#pragma once
// The stand-in for the consent SDK. Whether the player must be asked comes from a setting that
// stands for the player's region; the player's answer is kept in a small file of its own beside
// the saved progress, written atomically. A file that cannot be read as an answer (damaged, empty,
// huge, a folder, a link, a FIFO) is no answer: the player is asked again where the region
// requires it, and a new answer replaces the file. Callbacks come on the main thread after a few
// frames.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/consent.h"
#include "platform/log.h"
#include "sdk/dispatch.h"

namespace sdk {

class ConsentSdk final : public platform::Consent {
public:
    static constexpr int kAnswerFrames = 5;

    // An empty `answer_file` keeps the answer in memory only. Trouble with the file goes to `log`.
    ConsentSdk(Dispatch& dispatch, std::filesystem::path answer_file, bool region_requires_consent,
               platform::Log* log = nullptr);

    // platform::Consent
    void request_consent_info_update(const platform::ConsentRequestParameters& parameters,
                                     std::function<void(std::optional<platform::FormError>)> done) override;
    bool is_consent_form_available() const override { return form_available_; }
    platform::ConsentStatus consent_status() const override { return status_; }
    void load_form(
        std::function<void(std::shared_ptr<platform::ConsentForm>, std::optional<platform::FormError>)> done)
        override;

    // What the player (or a scenario) does.
    // The status later updates report, in place of the region's, for the rest of the run.
    void override_status(platform::ConsentStatus status) { override_ = status; }
    // The player answers the form on screen: the answer is kept and the form goes.
    void answer();
    // The form on screen is closed without an answer.
    void dismiss();
    enum class Step { Update, Load, Show };
    // The next call of that step fails.
    void fail_next(Step step);

    bool form_showing() const { return static_cast<bool>(on_dismissed_); }
    int forms_shown() const { return forms_shown_; }
    const platform::ConsentRequestParameters& last_parameters() const { return parameters_; }

    // The kept answer: `obtained`, or none with `damage` saying why when something other than no
    // file at all stands in its place.
    struct KeptAnswer {
        bool obtained = false;
        std::string damage;
    };
    static KeptAnswer read_answer(const std::filesystem::path& file);
    // Writes the answer beside the file and renames it over, so a crash leaves the old or the new.
    // On failure `problem` says why and nothing at either name has changed but the file's own
    // spare copy.
    static bool write_answer(const std::filesystem::path& file, std::string& problem);

private:
    class Form;
    bool take_failure(Step step);
    void show_form(std::function<void(std::optional<platform::FormError>)> on_dismissed);
    void close_form();

    Dispatch& dispatch_;
    std::filesystem::path answer_file_;
    bool region_requires_;
    platform::Log* log_;
    bool damage_logged_ = false;
    bool answered_in_memory_ = false;
    std::optional<platform::ConsentStatus> override_;
    platform::ConsentStatus status_ = platform::ConsentStatus::Unknown;
    bool form_available_ = false;
    bool fail_[3] = {false, false, false};
    platform::ConsentRequestParameters parameters_;
    std::function<void(std::optional<platform::FormError>)> on_dismissed_;
    int forms_shown_ = 0;
};

}  // namespace sdk
