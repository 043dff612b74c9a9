/*
 * Runs an enemy from two sides: the per-frame call compares the rider's distance with two limits
 * to show the body, start the attack and ask for removal, while the collision call carries out the
 * kill. Both reach the body's animator through body_animator.
 */
#include "actors/enemyscript.h"

#include "core/counters.h"
#include "core/prefskeys.h"
#include "platform/physics.h"
#include "run/horsecontroller.h"

using platform::SceneObject;
using platform::Vec3;

void enemyscript::on_first_frame() {
    activatedistance = 300;
    Audio = object().get<platform::AudioSource>();
    if (!player) player = scene().find_with_tag("Player");
}

// Looked up when first needed: an arrow may strike on the frame the enemy was cloned, before
// its first-frame call.
platform::Animator* enemyscript::body_animator() {
    // A failed lookup is not remembered: without child or its animator the result is null and the
    // next call tries again, so callers must test it.
    if (!body_ && child) body_ = child->get<platform::Animator>();
    return body_;
}

void enemyscript::on_frame() {
    if (!player) return;
    const Vec3 here = object().position();
    const Vec3 rider = player->position();
    const float d = platform::distance(rider, here);
    if (d >= activatedistance) return;
    if (child && !child->active_self()) child->set_active(true);
    // At speed 20 the enemy acts inside 210 units. At speed 0 the product is 0, so a stopped rider
    // sets off neither the attack nor the removal below.
    if (static_cast<double>(horsecontroller::speed) * 10.5 <= d) return;
    // Asked once: the first request decides when the enemy goes.
    if (!removal_asked_ && here.z - rider.z < -10.0f) {
        // An enemy at z 85 with the rider at z 100 gives -15 and gets here.
        removal_asked_ = true;
        scene().destroy(object(), 2.0f);
    }
    if (auto* a = body_animator()) a->set_bool("attack", true);
}

void enemyscript::on_collision_enter(SceneObject& other) {
    // A collision may come before the first-frame call has filled Audio.
    if (!Audio) Audio = object().get<platform::AudioSource>();
    if (Audio && !deathsounds.empty()) Audio->play_one_shot(deathsounds.front(), 1);
    // Other contacts end here, having only played the sound.
    if (!other.compare_tag("arrow")) return;
    if (blood && bloodpoint) scene().clone(*blood, bloodpoint->position(), bloodpoint->rotation());
    const Vec3 p = object().position();
    object().set_position({p.x, 0.5f, p.z});
    if (sword) sword->set_active(false);
    if (auto* a = body_animator()) a->set_bool("mar", true);
    // With both boxes off no later arrow or rider meets the body, so the kill is paid once.
    if (auto* box = object().get<platform::Collider>()) box->set_enabled(false);
    // Taken by position among the children, so it need not be the object in the child field.
    if (SceneObject* first = object().child(0))
        if (auto* box = first->get<platform::Collider>()) box->set_enabled(false);
    add_to_key(prefs(), keys::totalcoins, 20);
    if (animpic) animpic->set_active(true);
    scene().destroy(other);
    scene().destroy(object(), 5.0f);
}

const platform::Bindings& enemyscript::bindings() {
    static const platform::Bindings b = platform::BindingsOf<enemyscript>()
                                            .field("player", &enemyscript::player)
                                            .field("activatedistance", &enemyscript::activatedistance)
                                            .field("child", &enemyscript::child)
                                            .field("sword", &enemyscript::sword)
                                            .field("blood", &enemyscript::blood)
                                            .field("bloodpoint", &enemyscript::bloodpoint)
                                            .field("deathsounds", &enemyscript::deathsounds)
                                            .field("animpic", &enemyscript::animpic);
    return b;
}
