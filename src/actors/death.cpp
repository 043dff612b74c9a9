#include "actors/death.h"

#include <algorithm>

#include "actors/coinrotate.h"
#include "ads/googleadmobcontroller.h"
#include "core/counters.h"
#include "core/prefskeys.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/time.h"
#include "run/gamemanager.h"
#include "run/horsecontroller.h"

using platform::SceneObject;

namespace {

// Whatever the speed was before the death.
constexpr float revive_speed = 3.5f;

void set_on_both(platform::Animator* horse, platform::Animator* archer, const char* name, bool value) {
    if (horse) horse->set_bool(name, value);
    if (archer) archer->set_bool(name, value);
}

void set_active(SceneObject* o, bool active) {
    if (o) o->set_active(active);
}

}  // namespace

void death::on_first_frame() {
    instance = this;
    fillamount = 0;
    boostt = false;
    // A magnet running when the last run was left took its timer with it: without this, the next
    // run's coins would fly to the rider until some later magnet ended.
    coinrotate::magnet = false;
}

void death::on_destroy() {
    // The advertising controller outlives the scene: a reward arriving after this object has gone
    // must find no target rather than a dangling one.
    if (instance == this) instance = nullptr;
}

void death::play(const platform::AudioClip* clip) {
    if (sound) sound->play_one_shot(clip, 1);
}

void death::show_mesh(std::uint32_t id, bool shown) {
    // Only the mesh goes: the collider stays, so riding through a hidden pickup collects it again.
    if (SceneObject* o = scene().find_by_id(id))
        if (auto* mesh = o->get<platform::MeshRenderer>()) mesh->set_enabled(shown);
}

void death::on_trigger_enter(SceneObject& other) {
    if (other.compare_tag("coin")) {
        collect_coin(other);
    } else if (other.compare_tag("magnet")) {
        play(pickable2);
        coinrotate::magnet = true;
        magnet = other.id();
        show_mesh(magnet, false);
        invoke<&death::magnetfalse>(static_cast<float>(prefs().get_int(keys::magnetdurations)) + 3.0f);
    } else if (other.compare_tag("gem")) {
        play(pickable2);
        add_to_key(prefs(), keys::totalgems, 1);
        gemtemp = other.id();
        show_mesh(gemtemp, false);
        invoke<&death::enabledgem>(4.0f);
    } else if (other.compare_tag("current")) {
        play(pickable2);
        currenttemp = other.id();
        show_mesh(currenttemp, false);
        invoke<&death::boost>(0.5f);
    } else if (other.compare_tag("quad")) {
        tempquad = other.id();
        other.set_active(false);
        invoke<&death::activatequad>(2.0f);
    } else if (!boostt) {
        decision();
    }
}

void death::collect_coin(SceneObject& coin) {
    play(coinclip);
    if (coinpickparticle && coinpickpos) {
        SceneObject& effect =
            scene().clone(*coinpickparticle, coinpickpos->position(), coinpickpos->rotation());
        scene().destroy(effect, 1.0f);
    }
    add_to_key(prefs(), keys::totalcoins, 1);
    scene().destroy(coin);
    // The coin that finds the meter at 1 or above adds nothing to it and starts the payout.
    if (fillamount < 1.0f)
        fillamount += 0.02f;
    else
        coinboost = true;
}

void death::magnetfalse() {
    // Shows the magnet met last, which need not be the one this timer was started for.
    show_mesh(magnet, true);
    coinrotate::magnet = false;
}

void death::enabledgem() {
    show_mesh(gemtemp, true);
}

void death::enablecurrent() {
    show_mesh(currenttemp, false);
}

void death::boost() {
    // A boost that starts while another runs saves the boosted speed: both ends restore that.
    pre_speed = horsecontroller::speed;
    horsecontroller::speed += 5.0f;
    set_active(boostparticel, true);
    show_mesh(currenttemp, true);
    boostt = true;
    // Summed wide: a stored level near the int range must not overflow.
    const std::int64_t seconds = std::int64_t{prefs().get_int(keys::boosttime)} + 3;
    invoke<&death::endboost>(static_cast<float>(seconds));
}

void death::endboost() {
    horsecontroller::speed = pre_speed;
    set_active(boostparticel, false);
    invoke<&death::chal>(2.0f);
}

void death::chal() {
    boostt = false;
}

void death::activatequad() {
    if (SceneObject* quad = scene().find_by_id(tempquad)) quad->set_active(true);
}

void death::decision() {
    if (running) running->set_enabled(false);
    boostt = true;
    set_active(deathpanel, true);
    set_active(gameplay, false);
    set_on_both(horse, ArcherAnim, "death", true);
    set_on_both(horse, ArcherAnim, "health", false);
    play(deathsound);
    // Game time and the score run on until showbanner pauses them.
    horsecontroller::speed = 0;
}

void death::showbanner() {
    time().set_scale(0);
}

void death::clickonreward() {
    if (prefs().get_int(keys::totalgems) < 1) return;
    add_to_key(prefs(), keys::totalgems, -1);
    revive();
}

void death::ShowRewardedAd() {
    if (GoogleAdMobController::Instance) GoogleAdMobController::Instance->ShowRewardedAd();
}

void death::rewardedvideo() {
    revive();
}

void death::revive() {
    if (running) running->set_enabled(true);
    set_active(sheildparticle, true);
    horsecontroller::scorepause = false;
    set_active(gameplay, true);
    time().set_scale(1);
    set_active(deathpanel, false);
    boostt = true;
    invoke<&death::activatecollider>(static_cast<float>(prefs().get_int(keys::sheildtime)) + 3.0f);
    set_on_both(horse, ArcherAnim, "health", true);
    set_on_both(horse, ArcherAnim, "death", false);
    horsecontroller::speed = revive_speed;
    // A boost met just before the crash starts under the panel and saves the dead rider's 0; its
    // end, after this revive, would stop the rider for good where nothing stops it again.
    pre_speed = std::max(pre_speed, revive_speed);
}

void death::activatecollider() {
    boostt = false;
    set_active(sheildparticle, false);
}

void death::gameover() {
    if (horse) horse->set_bool("death", true);
    horsecontroller::scorepause = true;
    set_active(deathpanel, false);
    set_active(gameplay, false);
    time().set_scale(1);
    bound = true;
    if (gamemanager::score >= prefs().get_int(keys::heighestscore))
        prefs().set_int(keys::heighestscore, gamemanager::score);
}

const platform::Bindings& death::bindings() {
    static const platform::Bindings b = platform::BindingsOf<death>()
                                            .field("sound", &death::sound)
                                            .field("coinclip", &death::coinclip)
                                            .field("pickable2", &death::pickable2)
                                            .field("coinpickparticle", &death::coinpickparticle)
                                            .field("coinpickpos", &death::coinpickpos)
                                            .field("boostparticel", &death::boostparticel)
                                            .field("deathpanel", &death::deathpanel)
                                            .field("gameplay", &death::gameplay)
                                            .field("sheildparticle", &death::sheildparticle)
                                            .field("running", &death::running)
                                            .field("deathsound", &death::deathsound)
                                            .field("horse", &death::horse)
                                            .field("ArcherAnim", &death::ArcherAnim)
                                            .operation<&death::clickonreward>()
                                            .operation<&death::ShowRewardedAd>()
                                            .operation<&death::gameover>();
    return b;
}
