/*
 * Plays a consent flow on the frame clock of a Dispatch: an update settles the status, then a form
 * can be loaded, shown, and answered or dismissed, with each result handed over in later
 * main-thread work. Loading a form works only after an update has found that consent applies. The
 * stored dismissal callback doubles as the mark that a form is on screen. Queued work and loaded
 * forms point back at the ConsentSdk, so it must outlive them.
 */
#include "sdk/consentsdk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/sidefile.h"

namespace sdk {

using platform::ConsentStatus;
using platform::FormError;

namespace {

// The file must match this to the byte, newline included, to count as an answer.
constexpr std::string_view kAnswerText = "obtained\n";
// Far more than an answer takes; a larger file is not one, and is never read into memory whole.
constexpr std::size_t kAnswerLimit = 4096;

// In the order of Step, one entry for each step that can fail.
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

ConsentSdk::ConsentSdk(Dispatch& dispatch, std::filesystem::path answer_file, bool region_requires_consent,
                       platform::Log* log)
    : dispatch_(dispatch),
      answer_file_(std::move(answer_file)),
      region_requires_(region_requires_consent),
      log_(log) {}

bool ConsentSdk::take_failure(Step step) {
    bool& f = fail_[static_cast<int>(step)];
    // Reading the flag also clears it, so one fail_next spoils one call.
    return std::exchange(f, false);
}

void ConsentSdk::fail_next(Step step) {
    fail_[static_cast<int>(step)] = true;
}

void ConsentSdk::request_consent_info_update(const platform::ConsentRequestParameters& parameters,
                                             std::function<void(std::optional<FormError>)> done) {
    parameters_ = parameters;
    // Taken when the call is made, not when it is answered: a fail_next during the wait hits the
    // following update instead.
    const bool fails = take_failure(Step::Update);
    dispatch_.after(kAnswerFrames, Thread::Main, [this, fails, done = std::move(done)] {
        // Returns before the status and the form's availability are touched, so both stay as the
        // last good update left them.
        if (fails) return done(kErrors[0]);
        bool kept = answered_in_memory_;
        if (!kept && !answer_file_.empty()) {
            const KeptAnswer file = read_answer(answer_file_);
            kept = file.obtained;
            // Said once a run: the file stays as it is until a new answer replaces it.
            if (!file.damage.empty() && log_ && !std::exchange(damage_logged_, true))
                log_->error("consent: \"" + answer_file_.string() + "\" holds no answer (" + file.damage +
                            "); the player is asked again where consent is required");
        }
        // An override wins over a kept answer, and a kept answer over the region. A player who has
        // answered is therefore Obtained even where consent is not required, and the form stays on
        // offer.
        status_ = override_ ? *override_
                  : kept    ? ConsentStatus::Obtained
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
        // Availability is read when the answer falls due. An update and a load asked for in the
        // same frame wait equally long and run in the order asked, so the load sees the update's
        // result.
        if (fails || !form_available_) return done(nullptr, kErrors[1]);
        done(std::make_shared<Form>(*this), std::nullopt);
    });
}

void ConsentSdk::show_form(std::function<void(std::optional<FormError>)> on_dismissed) {
    // The planned failure is tested first, so it is used up even when a form already on screen
    // would refuse the call anyway.
    if (take_failure(Step::Show) || form_showing()) {
        dispatch_.after(1, Thread::Main,
                        [on_dismissed = std::move(on_dismissed)] { on_dismissed(kErrors[2]); });
        return;
    }
    ++forms_shown_;
    on_dismissed_ = std::move(on_dismissed);
}

void ConsentSdk::close_form() {
    // Emptying the member makes form_showing() false at once, while the callback waits for its
    // main-thread turn and may then show another form.
    auto done = std::exchange(on_dismissed_, {});
    dispatch_.after(0, Thread::Main, [done = std::move(done)] { done(std::nullopt); });
}

void ConsentSdk::answer() {
    if (!form_showing()) return;
    // Set before close_form() queues the callback, so whoever is told of the dismissal already
    // sees the new status.
    status_ = ConsentStatus::Obtained;
    std::string problem;
    // An answer that cannot be kept still holds for the rest of this run.
    answered_in_memory_ = answer_file_.empty() || !write_answer(answer_file_, problem);
    if (!problem.empty() && log_)
        log_->error("consent: cannot keep the answer in \"" + answer_file_.string() + "\" (" + problem +
                    "); it lasts this run only");
    close_form();
}

void ConsentSdk::dismiss() {
    if (form_showing()) close_form();
}

ConsentSdk::KeptAnswer ConsentSdk::read_answer(const std::filesystem::path& file) {
    engine::SideFile in = engine::SideFile::open(file, engine::SideFile::Mode::read);
    if (in.missing()) return {};
    const std::optional<std::string> text = in.read_all(kAnswerLimit);
    if (!text) return {false, in.problem()};
    if (*text != kAnswerText) return {false, text->empty() ? "it is empty" : "it is not an answer"};
    return {true, {}};
}

bool ConsentSdk::write_answer(const std::filesystem::path& file, std::string& problem) {
    std::error_code ec;
    // The error is not looked at: a bare file name has no parent to make, and a folder that could
    // not be made shows up when the spare copy fails to open.
    std::filesystem::create_directories(file.parent_path(), ec);
    // Beside the target, so the rename stays within one file system, where it replaces the old
    // file in one step.
    const std::filesystem::path temp = file.string() + ".new";
    engine::SideFile out = engine::SideFile::open(temp, engine::SideFile::Mode::rewrite);
    if (!out) {
        // Whatever stands at the spare copy's name is not ours to remove.
        problem = "\"" + temp.string() + "\": " + out.problem();
        return false;
    }
    // The text must reach the disk before the rename, or a crash could leave the final name on a
    // file without its contents.
    if (!out.write_all(kAnswerText) || !out.sync()) {
        problem = out.problem();
        std::filesystem::remove(temp, ec);
        return false;
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        // errno is read before the spare copy is removed, since that call may change it.
        problem = errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST
                      ? "it is a folder"
                      : std::generic_category().message(errno);
        std::filesystem::remove(temp, ec);
        return false;
    }
    // The rename itself is made durable by syncing the directory that holds the file.
    const int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the new answer stands at its name, so a folder that cannot be opened for syncing does
    // not turn the result into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace sdk

namespace platform {

// The first entry of kErrors reads "Error 2: The consent information could not be updated."
std::string to_string(const FormError& error) {
    return "Error " + std::to_string(error.code) + ": " + error.message;
}

}  // namespace platform
