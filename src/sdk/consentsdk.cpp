#include "sdk/consentsdk.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace sdk {

using platform::ConsentStatus;
using platform::FormError;

namespace {

constexpr const char* kAnswerText = "obtained\n";

const FormError kErrors[3] = {
    {2, "The consent information could not be updated."},
    {3, "The consent form could not be loaded."},
    {4, "The consent form could not be shown."},
};

}  // namespace

class ConsentSdk::Form final : public platform::ConsentForm {
public:
    explicit Form(ConsentSdk& sdk) : sdk_(sdk) {}
    void show(std::function<void(std::optional<FormError>)> on_dismissed) override {
        sdk_.show_form(std::move(on_dismissed));
    }

private:
    ConsentSdk& sdk_;
};

ConsentSdk::ConsentSdk(Dispatch& dispatch, std::filesystem::path answer_file, bool region_requires_consent)
    : dispatch_(dispatch), answer_file_(std::move(answer_file)), region_requires_(region_requires_consent) {}

bool ConsentSdk::take_failure(Step step) {
    bool& f = fail_[static_cast<int>(step)];
    return std::exchange(f, false);
}

void ConsentSdk::fail_next(Step step) {
    fail_[static_cast<int>(step)] = true;
}

void ConsentSdk::request_consent_info_update(const platform::ConsentRequestParameters& parameters,
                                             std::function<void(std::optional<FormError>)> done) {
    parameters_ = parameters;
    const bool fails = take_failure(Step::Update);
    dispatch_.after(kAnswerFrames, Thread::Main, [this, fails, done = std::move(done)] {
        if (fails) return done(kErrors[0]);
        std::optional<ConsentStatus> kept =
            answer_file_.empty()
                ? (answered_in_memory_ ? std::optional(ConsentStatus::Obtained) : std::nullopt)
                : read_answer(answer_file_);
        status_ = override_ ? *override_
                  : kept    ? *kept
                            : (region_requires_ ? ConsentStatus::Required : ConsentStatus::NotRequired);
        // Where consent does not apply there is no form to offer.
        form_available_ = status_ != ConsentStatus::NotRequired;
        done(std::nullopt);
    });
}

void ConsentSdk::load_form(
    std::function<void(std::shared_ptr<platform::ConsentForm>, std::optional<FormError>)> done) {
    const bool fails = take_failure(Step::Load);
    dispatch_.after(kAnswerFrames, Thread::Main, [this, fails, done = std::move(done)] {
        if (fails || !form_available_) return done(nullptr, kErrors[1]);
        done(std::make_shared<Form>(*this), std::nullopt);
    });
}

void ConsentSdk::show_form(std::function<void(std::optional<FormError>)> on_dismissed) {
    if (take_failure(Step::Show) || form_showing()) {
        dispatch_.after(1, Thread::Main,
                        [on_dismissed = std::move(on_dismissed)] { on_dismissed(kErrors[2]); });
        return;
    }
    ++forms_shown_;
    on_dismissed_ = std::move(on_dismissed);
}

void ConsentSdk::close_form() {
    auto done = std::exchange(on_dismissed_, {});
    dispatch_.after(0, Thread::Main, [done = std::move(done)] { done(std::nullopt); });
}

void ConsentSdk::answer() {
    if (!form_showing()) return;
    status_ = ConsentStatus::Obtained;
    if (answer_file_.empty())
        answered_in_memory_ = true;
    else
        write_answer(answer_file_);
    close_form();
}

void ConsentSdk::dismiss() {
    if (form_showing()) close_form();
}

std::optional<ConsentStatus> ConsentSdk::read_answer(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in && text.str() == kAnswerText ? ConsentStatus::Obtained : ConsentStatus::Unknown;
}

bool ConsentSdk::write_answer(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temp = file.string() + ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string text = kAnswerText;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const bool synced = written && ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || std::rename(temp.c_str(), file.c_str()) != 0) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    // The rename itself is made durable by syncing the directory that holds the file.
    const int dir =
        ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace sdk

namespace platform {

std::string to_string(const FormError& error) {
    return "Error " + std::to_string(error.code) + ": " + error.message;
}

}  // namespace platform
