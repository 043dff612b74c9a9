#pragma once
// The settings' two switches, remembered as "on"/"off": all sound (the global volume, the music
// included) and the menu music (its source plays or stops). With sound off the music plays
// unheard.

#include <string>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/ui.h"

class MusicManager : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    // Set with the scene.
    platform::AudioSource* AudioS = nullptr;
    platform::Image* SoundImg = nullptr;
    platform::Image* MusicImg = nullptr;
    std::string SoundOnSpirit = "soundon", SoundOffSprite = "soundoff";
    std::string MusicOnSpirite = "musicon", MusicOffSpirite = "musicoff";

    void Sound();
    void Music();
    void checkSounds();

private:
    void on_first_frame() override;
};
