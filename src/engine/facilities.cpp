/*
 * Gives the engine its log, sound records, global render values, opened web addresses and wall
 * clock. LogSink and AudioMixer gather entries until take_recent hands them over and leaves an
 * empty list. AppState checks an address before keeping it or passing it to xdg-open. Its wall
 * clock counts 100-ns ticks, either from a set moment along the launch clock or from the system's
 * local time, and the two ISO functions convert such ticks through one shared day count.
 */
#include "engine/facilities.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

// POSIX leaves this declaration to the program; it hands the child the game's own environment.
extern char** environ;

namespace engine {

LogSink::LogSink(std::ostream* echo) : echo_(echo) {}

void LogSink::open_file(const std::filesystem::path& path) {
    std::error_code ec;
    // A failure here is not reported by itself: opening the file below then fails and says why.
    std::filesystem::create_directories(path.parent_path(), ec);
    SideFile file = SideFile::open(path, SideFile::Mode::append);
    if (!file) {
        // write takes mutex_ itself, so this has to come before the lock below.
        write(true, "cannot write the log to \"" + path.string() + "\": " + file.problem());
        return;
    }
    std::lock_guard lock(mutex_);
    file_ = std::move(file);
}

void LogSink::write(bool error, std::string_view line) {
    const std::string text = std::string(error ? "error" : "info") + ": " + std::string(line) + '\n';
    std::lock_guard lock(mutex_);
    if (echo_) *echo_ << text;
    // One write a line, so lines of two copies sharing the file never interleave.
    if (file_) file_.write_all(text);
    // Kept even with no echo and no file, until take_recent collects it.
    recent_.push_back({error, std::string(line)});
}

std::vector<LogSink::Line> LogSink::take_recent() {
    std::lock_guard lock(mutex_);
    return std::exchange(recent_, {});
}

void AudioMixer::record(std::string source, std::string clip, float volume) {
    recent_.push_back({std::move(source), std::move(clip), volume});
}

std::vector<AudioMixer::Played> AudioMixer::take_recent() {
    return std::exchange(recent_, {});
}

void AudioMixer::queue_one_shot(std::string clip, float volume) {
    // Dropped when nothing is listening, so the queue does not grow unread; record keeps its entry
    // either way.
    if (listening_) one_shots_.push_back({std::move(clip), volume});
}

void AudioMixer::add_source(const platform::AudioSource& source) {
    // Each registration gets a new serial, so a source that was removed and added again can be
    // told from its earlier run.
    sources_.push_back({&source, next_serial_++});
}

void AudioMixer::remove_source(const platform::AudioSource& source) {
    auto it = std::find_if(sources_.begin(), sources_.end(),
                           [&](const LiveSource& s) { return s.source == &source; });
    // Removing a source that is not registered does nothing. Otherwise the last entry fills the
    // gap, so the order of sources_ is not kept.
    if (it == sources_.end()) return;
    *it = sources_.back();
    sources_.pop_back();
}

void RenderState::set_global_float(std::string_view name, float value) {
    // Looked up by view first, so a string is built only for a new name.
    auto it = globals_.find(name);
    if (it == globals_.end())
        globals_.emplace(std::string(name), value);
    else
        it->second = value;
}

float RenderState::global_float(std::string_view name) const {
    auto it = globals_.find(name);
    // A name that was never set reads as 0.
    return it == globals_.end() ? 0.0f : it->second;
}

bool AppState::is_web_address(std::string_view url) {
    auto starts = [&](std::string_view scheme) {
        if (url.size() <= scheme.size()) return false;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    if (!starts("https://") && !starts("http://")) return false;
    // Control characters (a NUL would cut the argument short) and spaces are never in an address.
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
}

void AppState::open_url(std::string_view url) {
    if (!is_web_address(url)) {
        // The refused text goes through shown_safely, so a line break in it cannot start a log
        // line of its own.
        log_.error("refused to open \"" + shown_safely(url) + "\": only http and https addresses are opened");
        return;
    }
    // Without the system opener the address is only noted in opened_, and no process starts.
    if (system_opener_)
        hand_to_opener(std::string(url));
    else
        opened_.emplace_back(url);
}

void AppState::hand_to_opener(const std::string& url) {
#ifdef __EMSCRIPTEN__
    // A page has no desktop opener: the browser backend opens what the game asks in a new tab.
    opened_.push_back(url);
#else
    // The address is one argument of xdg-open's own process: no shell ever reads it.
    std::string arg = url;
    // argv needs writable char pointers, hence this array and the copy of the address.
    char program[] = "xdg-open";
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so rc and not errno goes to strerror. The p
    // variant searches PATH for the program.
    const int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log_.error(std::string("could not start xdg-open: ") + std::strerror(rc));
        return;
    }
    // Reaped on a thread of its own, so the game never waits for the browser.
    std::thread([pid] {
        int status = 0;
        // Tries again only when a signal cut the wait short. Without the wait the ended child
        // would stay a zombie.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
#endif
}

namespace {

// 100-ns ticks from 0001-01-01 to the Unix epoch.
constexpr std::uint64_t kEpochTicks = 621355968000000000ull;
constexpr std::uint64_t kTicksPerSecond = 10'000'000;

// Days from 1970-01-01 to y-m-d of the proleptic Gregorian calendar (Howard Hinnant's formula).
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day comes last.
    y -= m <= 2;
    // Rounds down for negative years too, which keeps yoe within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the count from 0000-03-01 to 1970-01-01. For 1970-01-01 itself y is 1969, era 4,
    // yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 is 719468, so the result is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

}  // namespace

std::optional<std::uint64_t> ticks_from_iso(std::string_view t) {
    // Exactly YYYY-MM-DDTHH:MM:SS.
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':')
        return std::nullopt;
    // Digits only, so signs and spaces fail; at + len must lie within the 19 characters already
    // checked.
    auto num = [&](std::size_t at, std::size_t len, int& out) {
        out = 0;
        for (std::size_t i = at; i < at + len; ++i) {
            if (t[i] < '0' || t[i] > '9') return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s;
    if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) ||
        !num(17, 2, s))
        return std::nullopt;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be checked before it indexes kDays below. Second 60 is refused, so leap
    // seconds have no ticks.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    // 29 February passes for 2024 but not for 1900, which is divisible by 100 and not by 400.
    if (d > kDays[mo - 1] + (mo == 2 && leap(y) ? 1 : 0)) return std::nullopt;
    // Not negative, as y is at least 1, so the cast below is sound. "0001-01-02T00:00:01" gives 1
    // day, 86401 seconds and 864010000000 ticks.
    const std::int64_t days =
        days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) - days_from_civil(1, 1, 1);
    const auto seconds =
        static_cast<std::uint64_t>(days) * 86400 + static_cast<std::uint64_t>(h * 3600 + mi * 60 + s);
    return seconds * kTicksPerSecond;
}

std::string shown_safely(std::string_view text, std::size_t max) {
    std::string shown;
    // Cuts to max bytes first, then puts '?' for each byte that does not print. The cast matters:
    // isprint is undefined for negative char values.
    for (char c : text.substr(0, max)) shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    return shown;
}

std::string iso_from_ticks(std::uint64_t ticks) {
    // Parts of a second are dropped, so text made from ticks and read back can be up to a second
    // earlier.
    const std::uint64_t seconds = ticks / kTicksPerSecond;
    // Days since 0000-03-01, undoing days_from_civil step by step. Ticks 0 give z 306, yoe 0, doy
    // 306 and mp 10, which come out as 0001-01-01.
    std::int64_t z = static_cast<std::int64_t>(seconds / 86400) + days_from_civil(1, 1, 1) + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing, so the last day of a leap year does not spill into
    // the next.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March: 0 to 9 are March to December, 10 and 11 January and February, which
    // the next line moves into the following year.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
    const auto in_day = static_cast<unsigned>(seconds % 86400);
    char out[64];
    std::snprintf(out, sizeof out, "%04lld-%02u-%02uT%02u:%02u:%02u", static_cast<long long>(y), m, d,
                  in_day / 3600, in_day / 60 % 60, in_day % 60);
    return out;
}

void AppState::set_wall_clock(std::uint64_t ticks) {
    wall_clock_set_ = true;
    wall_ticks_ = ticks;
    // Remembers the launch time of the setting, so local_ticks can add what has run since.
    wall_since_ = clock_.launch_time();
}

void AppState::advance_wall_clock(double seconds) {
    // Starts from real local time if no clock was set; from then on the clock is a set one.
    const std::uint64_t now = local_ticks();
    const double delta = seconds * static_cast<double>(kTicksPerSecond);
    // Stops at 0 and at UINT64_MAX, where unsigned arithmetic would wrap: 10 seconds back from
    // tick 50000000, which is 5 seconds, gives 0.
    if (delta < 0 && -delta >= static_cast<double>(now))
        set_wall_clock(0);
    else if (delta >= static_cast<double>(UINT64_MAX - now))
        set_wall_clock(UINT64_MAX);
    else
        set_wall_clock(delta < 0 ? now - static_cast<std::uint64_t>(-delta)
                                 : now + static_cast<std::uint64_t>(delta));
}

std::uint64_t AppState::local_ticks() const {
    if (wall_clock_set_) {
        // Set at launch time 2.0 and read at 2.5, the clock has run 5000000 ticks.
        const double run = (clock_.launch_time() - wall_since_) * static_cast<double>(kTicksPerSecond);
        return wall_ticks_ + static_cast<std::uint64_t>(std::llround(run));
    }
    // Real local time: the Unix time plus the zone's offset.
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    // tm_gmtoff is in seconds east of UTC, summer time included: an offset of 3600 adds
    // 36000000000 ticks after the division by 100.
    auto local_ns = since_epoch + static_cast<std::int64_t>(local.tm_gmtoff) * 1'000'000'000;
    return kEpochTicks + static_cast<std::uint64_t>(local_ns / 100);
}

}  // namespace engine
