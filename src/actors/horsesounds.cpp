/*
 * Sends seven sound operations through one helper, play, which hands the chosen clip and the
 * caller's volume to the shared source abc. The operations differ only in the clip they pick and
 * keep no state between calls, so they may come in any order. The bindings table lists the source,
 * the clips and the operations for scene data to reach.
 */
#include "actors/horsesounds.h"

void horsesounds::play(const platform::AudioClip* clip, float volume) {
    // With no source set the call does nothing, so a silent horse is a valid setup.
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

const platform::Bindings& horsesounds::bindings() {
    // Built on the first call and kept afterwards. A new clip needs a field line here as well as
    // its member before a scene can set it.
    static const platform::Bindings b = platform::BindingsOf<horsesounds>()
                                            .field("abc", &horsesounds::abc)
                                            .field("horsejump", &horsesounds::horsejump)
                                            .field("horsewinning", &horsesounds::horsewinning)
                                            .field("horseturn", &horsesounds::horseturn)
                                            .field("khur1", &horsesounds::khur1)
                                            .field("khur2", &horsesounds::khur2)
                                            .field("khur3", &horsesounds::khur3)
                                            .field("khur4", &horsesounds::khur4)
                                            .operation<&horsesounds::playjump>()
                                            .operation<&horsesounds::playwin>()
                                            .operation<&horsesounds::playturn>()
                                            .operation<&horsesounds::playkhur1>()
                                            .operation<&horsesounds::playkhur2>()
                                            .operation<&horsesounds::playkhur3>()
                                            .operation<&horsesounds::playkhur4>();
    return b;
}
