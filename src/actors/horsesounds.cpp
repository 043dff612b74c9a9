#include "actors/horsesounds.h"

void horsesounds::play(const platform::AudioClip* clip, float volume) {
    if (abc) abc->play_one_shot(clip, volume);
}

void horsesounds::playjump(float volume) {
    play(horsejump, volume);
}
void horsesounds::playwin(float volume) {
    play(horsewinning, volume);
}
void horsesounds::playturn(float volume) {
    play(horseturn, volume);
}
void horsesounds::playkhur1(float volume) {
    play(khur1, volume);
}
void horsesounds::playkhur2(float volume) {
    play(khur2, volume);
}
void horsesounds::playkhur3(float volume) {
    play(khur3, volume);
}
void horsesounds::playkhur4(float volume) {
    play(khur4, volume);
}
