#pragma once
// Every sound the game plays, made in code when the game starts: no sound files ship with it.

#include <cstdint>
#include <string>
#include <vector>

namespace sound {

constexpr int kSampleRate = 44100;

struct ClipData {
    std::string name;                   // the scenes' AudioClip name
    bool loop;                          // made to repeat without a seam
    std::vector<std::int16_t> samples;  // mono, kSampleRate a second
};

// The whole catalogue: one-shots start and end on silence, loops join their end to their start,
// and each is levelled so that a coin sits above the hoof beats and the music sits under both.
std::vector<ClipData> make_clips();

}  // namespace sound
