/*
 * Keeps two saved texts, the global volume, the music source and the button pictures in step. The
 * first frame applies what was saved; each press then reads the saved text again, applies the
 * opposite and stores it. The switches' state is not cached here, so the store alone decides what
 * the next press does.
 */
#include "menu/musicmanager.h"

#include "core/prefskeys.h"
#include "platform/prefs.h"

namespace {

void show(platform::Image* img, const std::string& sprite) {
    if (img) img->sprite = sprite;
}

}  // namespace

void MusicManager::on_first_frame() {
    checkSounds();
}

// Any stored text other than "on" or "off" leaves everything as it is.
void MusicManager::checkSounds() {
    // A switch that was never stored counts as on, so a fresh install starts with sound.
    const std::string sound = prefs().get_string(keys::sound, "on");
    if (sound == "on") {
        show(SoundImg, SoundOnSpirit);
        audio().set_volume(1);
    } else if (sound == "off") {
        show(SoundImg, SoundOffSprite);
        audio().set_volume(0);
    }
    const std::string music = prefs().get_string(keys::music, "on");
    if (music == "on") {
        show(MusicImg, MusicOnSpirite);
        if (AudioS) AudioS->play();
    } else if (music == "off") {
        show(MusicImg, MusicOffSpirite);
        if (AudioS) AudioS->stop();
    }
}

// Flips the switch only from a known text: "on" becomes "off" and back, while a press on any other
// stored text does nothing.
void MusicManager::Sound() {
    const std::string sound = prefs().get_string(keys::sound, "on");
    if (sound == "off") {
        audio().set_volume(1);
        prefs().set_string(keys::sound, "on");
        show(SoundImg, SoundOnSpirit);
    } else if (sound == "on") {
        audio().set_volume(0);
        prefs().set_string(keys::sound, "off");
        show(SoundImg, SoundOffSprite);
    }
}

// Works like Sound, but on the one music source, leaving the global volume alone. Without a source
// the choice is still stored and shown.
void MusicManager::Music() {
    const std::string music = prefs().get_string(keys::music, "on");
    if (music == "off") {
        if (AudioS) AudioS->play();
        prefs().set_string(keys::music, "on");
        show(MusicImg, MusicOnSpirite);
    } else if (music == "on") {
        if (AudioS) AudioS->stop();
        prefs().set_string(keys::music, "off");
        show(MusicImg, MusicOffSpirite);
    }
}

const platform::Bindings& MusicManager::bindings() {
    static const platform::Bindings b = platform::BindingsOf<MusicManager>()
                                            .field("AudioS", &MusicManager::AudioS)
                                            .field("SoundImg", &MusicManager::SoundImg)
                                            .field("MusicImg", &MusicManager::MusicImg)
                                            .operation<&MusicManager::Sound>()
                                            .operation<&MusicManager::Music>();
    return b;
}
