#pragma once
// The rider's trigger volume: pickups, power-up timers, the coin meter, the hazard rule, death,
// revive and game over.
//
// Every contact is sorted by the other object's tag: "coin", "magnet", "gem", "current" (boost)
// and "quad" are harmless, any other tag kills the rider unless boostt is set. boostt is one flag
// shared by the boost, the dead state and the revive protection: whichever effect clears it ends
// the invulnerability of all of them.

#include <cstdint>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/fields.h"

class death : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    // Pickups, set with the scene.
    platform::AudioSource* sound = nullptr;  // plays every pickup sound and the death sound
    const platform::AudioClip* coinclip = nullptr;
    const platform::AudioClip* pickable2 = nullptr;  // magnet, gem and boost pickups
    const platform::Template* coinpickparticle = nullptr;
    platform::SceneObject* coinpickpos = nullptr;
    platform::SceneObject* boostparticel = nullptr;  // shown while a boost runs

    // Death panel, set with the scene.
    platform::SceneObject* deathpanel = nullptr;
    platform::SceneObject* gameplay = nullptr;
    platform::SceneObject* sheildparticle = nullptr;  // shown while the revive protection lasts
    platform::AudioSource* running = nullptr;
    const platform::AudioClip* deathsound = nullptr;
    platform::Animator* horse = nullptr;
    platform::Animator* ArcherAnim = nullptr;

    // Run-wide values.
    static inline death* instance = nullptr;  // the live object, target of the advert reward
    static inline float fillamount = 0;       // coin meter, +0.02 per coin
    static inline bool coinboost = false;     // meter full: the run flow pays it out
    static inline bool boostt = false;        // rider invulnerable
    static inline bool bound = false;         // game over: the rider plays its death sequence

    // Power-up timers, run as delayed calls of this object.
    void magnetfalse();
    void enabledgem();
    void boost();
    void endboost();
    void chal();
    void activatequad();
    // Hides the boost pickup met last; for scene bindings.
    void enablecurrent();

    // The rider met a hazard while vulnerable: speed 0 and the death panel.
    void decision();
    // Pauses game time under the death panel.
    void showbanner();
    // Revive paid with one gem; nothing at all without a gem. A revive puts the rider on at 3.5,
    // and a boost still running across it ends no slower than that.
    void clickonreward();
    // Asks the advertising controller for a rewarded advert; the reward comes back as rewardedvideo.
    void ShowRewardedAd();
    void rewardedvideo();
    // End of the revive protection.
    void activatecollider();
    // Gives up: saves the best distance and sets bound.
    void gameover();

private:
    void on_first_frame() override;
    void on_destroy() override;
    void on_trigger_enter(platform::SceneObject& other) override;

    void collect_coin(platform::SceneObject& coin);
    void revive();
    void show_mesh(std::uint32_t id, bool shown);
    void play(const platform::AudioClip* clip);

    // The pickup of each kind met last, by id: a timer may outlive the object it refers to.
    std::uint32_t magnet = 0;
    std::uint32_t gemtemp = 0;
    std::uint32_t currenttemp = 0;
    std::uint32_t tempquad = 0;
    // The rider speed when the current boost started; a revive raises it to the revive's speed.
    float pre_speed = 0;
};
