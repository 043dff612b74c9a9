#include "sound/soundsystem.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/world.h"
#include "platform/audio.h"
#include "sound/clips.h"

namespace sound {

namespace {

// One-shots share a few voices; when all are busy the oldest gives way, as a rush of coins
// should sound like a rush, not a queue.
constexpr std::size_t kShotVoices = 24;

ALuint make_voice() {
    ALuint id = 0;
    alGetError();
    alGenSources(1, &id);
    if (alGetError() != AL_NO_ERROR) return 0;
    // Every sound of the game is heard as if at the listener: no distance, no direction.
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0, 0, 0);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0);
    return id;
}

// Opens the default device. Without one, the audio libraries below OpenAL (ALSA above all) print
// a page of errors on their own; the game says it once in its log instead, so their stderr is
// set aside for the attempt, unless someone asked OpenAL Soft for its log.
ALCdevice* open_default_device() {
    if (std::getenv("ALSOFT_LOGLEVEL")) return alcOpenDevice(nullptr);
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    ALCdevice* device = alcOpenDevice(nullptr);
    if (saved >= 0 && null >= 0) ::dup2(saved, STDERR_FILENO);
    if (null >= 0) ::close(null);
    if (saved >= 0) ::close(saved);
    return device;
}

bool voice_busy(ALuint id) {
    ALint state = AL_STOPPED;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace

struct SoundSystem::Device {
    struct Voice {
        ALuint id;
        std::uint32_t starts;  // the source's start count this voice last played
        std::uint64_t seen;    // the update that last found its source playing
    };

    explicit Device(platform::Log& l) : log(l) {}
    ~Device();
    ALuint buffer(const std::string& clip);
    void play_shot(ALuint buffer, float volume);
    void release(ALuint id);
    ALuint take_voice();

    platform::Log& log;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::unordered_map<std::string, ALuint> buffers;
    std::set<std::string> unknown;  // clip names already reported
    std::array<ALuint, kShotVoices> shots{};
    std::size_t next_shot = 0;
    std::unordered_map<std::uint64_t, Voice> voices;  // by the live source's serial
    std::vector<ALuint> spare;
    std::uint64_t update = 0;
};

SoundSystem::Device::~Device() {
    for (auto& [serial, v] : voices) spare.push_back(v.id);
    for (ALuint id : spare) alDeleteSources(1, &id);
    for (ALuint id : shots)
        if (id) alDeleteSources(1, &id);
    for (auto& [name, id] : buffers) alDeleteBuffers(1, &id);
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
}

ALuint SoundSystem::Device::buffer(const std::string& clip) {
    auto it = buffers.find(clip);
    if (it != buffers.end()) return it->second;
    if (unknown.insert(clip).second) log.info("sound: no clip named \"" + clip + "\"; it stays silent");
    return 0;
}

void SoundSystem::Device::play_shot(ALuint buf, float volume) {
    std::size_t pick = next_shot;
    for (std::size_t i = 0; i < shots.size(); ++i) {
        const std::size_t k = (next_shot + i) % shots.size();
        if (!voice_busy(shots[k])) {
            pick = k;
            break;
        }
    }
    next_shot = (pick + 1) % shots.size();
    const ALuint id = shots[pick];
    if (!id) return;
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, static_cast<ALint>(buf));
    alSourcef(id, AL_GAIN, std::max(volume, 0.0f));
    alSourcePlay(id);
}

ALuint SoundSystem::Device::take_voice() {
    if (spare.empty()) return make_voice();
    const ALuint id = spare.back();
    spare.pop_back();
    return id;
}

void SoundSystem::Device::release(ALuint id) {
    if (!id) return;
    alSourceStop(id);
    alSourcei(id, AL_BUFFER, 0);
    spare.push_back(id);
}

SoundSystem::SoundSystem(platform::Log& log) {
    // Made before the device opens, so the device's first moment is the game's: a recording of
    // it keeps the game's own time.
    const std::vector<ClipData> clips = make_clips();
    auto d = std::make_unique<Device>(log);
    d->device = open_default_device();
    if (d->device) d->context = alcCreateContext(d->device, nullptr);
    if (!d->context || !alcMakeContextCurrent(d->context)) {
        log.info("sound: no audio device; the game plays on without sound");
        return;
    }
    for (const ClipData& clip : clips) {
        ALuint id = 0;
        alGenBuffers(1, &id);
        alBufferData(id, AL_FORMAT_MONO16, clip.samples.data(),
                     static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), kSampleRate);
        d->buffers.emplace(clip.name, id);
    }
    for (ALuint& id : d->shots) id = make_voice();
    device_ = std::move(d);
}

SoundSystem::~SoundSystem() = default;

bool SoundSystem::has_device() const {
    return device_ != nullptr;
}

void SoundSystem::update(engine::World& world) {
    if (!device_) return;
    Device& d = *device_;
    engine::AudioMixer& mixer = world.audio_mixer();
    mixer.listen();
    // Behind a full-screen advert the app is suspended, and its sound with it.
    alListenerf(AL_GAIN, world.frame_hooks().suspend_app() ? 0.0f : std::clamp(mixer.volume(), 0.0f, 1.0f));

    for (const auto& shot : mixer.take_one_shots())
        if (ALuint buf = d.buffer(shot.clip)) d.play_shot(buf, shot.volume);

    ++d.update;
    for (const auto& live : mixer.sources()) {
        const platform::AudioSource& s = *live.source;
        if (!s.enabled() || !s.is_playing() || !s.clip) continue;
        const ALuint buf = d.buffer(s.clip->name);
        if (!buf) continue;
        auto it = d.voices.find(live.serial);
        if (it == d.voices.end())
            it = d.voices.emplace(live.serial, Device::Voice{d.take_voice(), s.starts() - 1, 0}).first;
        Device::Voice& v = it->second;
        v.seen = d.update;
        if (!v.id) continue;
        alSourcef(v.id, AL_GAIN, std::max(s.volume, 0.0f));
        alSourcei(v.id, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        if (v.starts != s.starts()) {
            // Started again (play, or enabled with play_on_enable): from the top.
            alSourceStop(v.id);
            alSourcei(v.id, AL_BUFFER, static_cast<ALint>(buf));
            alSourcePlay(v.id);
            v.starts = s.starts();
        }
    }
    // A voice whose source stopped, was disabled or went with its object falls silent.
    for (auto it = d.voices.begin(); it != d.voices.end();) {
        if (it->second.seen == d.update) {
            ++it;
            continue;
        }
        d.release(it->second.id);
        it = d.voices.erase(it);
    }
}

}  // namespace sound
