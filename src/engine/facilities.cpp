#include "engine/facilities.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

extern char** environ;

namespace engine {

LogSink::LogSink(std::ostream* echo) : echo_(echo) {}

void LogSink::open_file(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    file_.open(path, std::ios::app);
}

void LogSink::write(bool error, std::string_view line) {
    const char* level = error ? "error" : "info";
    std::lock_guard lock(mutex_);
    if (echo_) *echo_ << level << ": " << line << '\n';
    if (file_) file_ << level << ": " << line << '\n' << std::flush;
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
    if (listening_) one_shots_.push_back({std::move(clip), volume});
}

void AudioMixer::add_source(const platform::AudioSource& source) {
    sources_.push_back({&source, next_serial_++});
}

void AudioMixer::remove_source(const platform::AudioSource& source) {
    auto it = std::find_if(sources_.begin(), sources_.end(),
                           [&](const LiveSource& s) { return s.source == &source; });
    if (it == sources_.end()) return;
    *it = sources_.back();
    sources_.pop_back();
}

void RenderState::set_global_float(std::string_view name, float value) {
    auto it = globals_.find(name);
    if (it == globals_.end())
        globals_.emplace(std::string(name), value);
    else
        it->second = value;
}

float RenderState::global_float(std::string_view name) const {
    auto it = globals_.find(name);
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
        std::string shown;
        for (char c : url.substr(0, 200)) shown += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
        log_.error("refused to open \"" + shown + "\": only http and https addresses are opened");
        return;
    }
    if (system_opener_)
        hand_to_opener(std::string(url));
    else
        opened_.emplace_back(url);
}

void AppState::hand_to_opener(const std::string& url) {
    // The address is one argument of xdg-open's own process: no shell ever reads it.
    std::string arg = url;
    char program[] = "xdg-open";
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log_.error(std::string("could not start xdg-open: ") + std::strerror(rc));
        return;
    }
    // Reaped on a thread of its own, so the game never waits for the browser.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

std::uint64_t AppState::local_ticks() const {
    // 100-ns ticks from 0001-01-01 to the Unix epoch, plus local time since then.
    constexpr std::uint64_t kEpochTicks = 621355968000000000ull;
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    auto local_ns = since_epoch + static_cast<std::int64_t>(local.tm_gmtoff) * 1'000'000'000;
    return kEpochTicks + static_cast<std::uint64_t>(local_ns / 100);
}

}  // namespace engine
