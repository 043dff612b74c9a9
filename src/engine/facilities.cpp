#include "engine/facilities.h"

#include <algorithm>
#include <chrono>
#include <ctime>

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
