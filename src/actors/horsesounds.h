#pragma once
// The horse's voice and hooves: each operation plays its clip once on abc at the volume given.
// Nothing in the game calls them; the horse's animation events do.

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/fields.h"

class horsesounds : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    platform::AudioSource* abc = nullptr;
    const platform::AudioClip* horsejump = nullptr;
    const platform::AudioClip* horsewinning = nullptr;
    const platform::AudioClip* horseturn = nullptr;
    const platform::AudioClip* khur1 = nullptr;
    const platform::AudioClip* khur2 = nullptr;
    const platform::AudioClip* khur3 = nullptr;
    const platform::AudioClip* khur4 = nullptr;

    void playjump(float volume);
    void playwin(float volume);
    void playturn(float volume);
    void playkhur1(float volume);
    void playkhur2(float volume);
    void playkhur3(float volume);
    void playkhur4(float volume);

private:
    void play(const platform::AudioClip* clip, float volume);
};
