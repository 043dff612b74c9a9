#include "run/horsecontroller.h"

#include <algorithm>
#include <cstdio>

#include "actors/camerashake.h"
#include "actors/death.h"
#include "core/segmentpopulation.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "run/gamemanager.h"
#include "services/playgamesservices.h"

using platform::Vec3;

namespace {

std::string decimal(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

}  // namespace

void horsecontroller::on_enable() {
    // Subscribed once: the rider is switched on once per scene and keeps its subscription until
    // it is destroyed.
    if (swipe_subscription_ == 0)
        swipe_subscription_ =
            input().subscribe_swipe_end([this](const platform::Gesture& g) { On_SwipeEnd(g); });
}

void horsecontroller::on_destroy() {
    if (swipe_subscription_ != 0) input().unsubscribe_swipe_end(swipe_subscription_);
    swipe_subscription_ = 0;
}

void horsecontroller::on_first_frame() {
    if (auto* running = object().get<platform::AudioSource>()) running->set_enabled(true);
    scorepause = false;
    paused = false;
    initializearrrays();
    speed = horsespeed;
    if (horse) horse->set_float("horse", speed);
    // Scene values the speed model cannot work with are reported once; the frames carry on with
    // safe readings of them.
    if (!(horsespeed > 0))
        log().error("horsecontroller: horsespeed is " + decimal(horsespeed) + "; it must be above 0");
    if (minSpeed > maxSpeed)
        log().error("horsecontroller: minSpeed " + decimal(minSpeed) + " is above maxSpeed " +
                    decimal(maxSpeed));
    time().set_keep_awake(true);
    xaxis = 0;  // the rider slides to the middle lane from wherever it was placed
    // The lane index follows: a swipe in the frame between enabling and this call would otherwise
    // leave the index on a side lane while the rider rides the middle.
    playerPosInt = 0;
    invoke<&horsecontroller::getcontroller>(0.5f);
}

void horsecontroller::getcontroller() {
    controller = object().get<platform::CharacterMover>();
}

void horsecontroller::On_SwipeEnd(const platform::Gesture& gesture) {
    if (paused) return;
    using D = platform::SwipeDirection;
    switch (gesture.direction) {
        case D::Left:
            turnleft();
            break;
        case D::Right:
            turnright();
            break;
        case D::Up:
        case D::UpLeft:
        case D::UpRight:
            if (controller && controller->grounded()) isjump = true;
            jump();  // the animation plays in the air too
            break;
        case D::Down:
            shoot();
            break;
        default:
            break;
    }
}

void horsecontroller::turnleft() {
    if (horsesound) horsesound->play_one_shot(horseturn, 1);
    if (playerPosInt == -1) {
        shake_camera(true);
        invoke<&horsecontroller::camshakefalse>(0.2f);
        return;
    }
    if (horsesadle) horsesadle->rotate(platform::Quat::euler(0, -15, 0));
    if (man) man->set_bool("left", true);
    invoke<&horsecontroller::turnl>(0.25f);
    playerPosInt -= 1;
    xaxis -= 6;
}

void horsecontroller::turnright() {
    if (horsesound) horsesound->play_one_shot(horseturn, 1);
    if (playerPosInt == 1) {
        shake_camera(true);
        invoke<&horsecontroller::camshakefalse>(0.2f);
        return;
    }
    xaxis += 6;
    if (horsesadle) horsesadle->rotate(platform::Quat::euler(0, 15, 0));
    // From the left lane the archer's "right" flag stays clear, unlike a move left, which sets
    // "left" from either lane: that is how the archer has always looked.
    if (playerPosInt == 0 && man) man->set_bool("right", true);
    invoke<&horsecontroller::turnr>(0.25f);
    playerPosInt += 1;
}

void horsecontroller::turnl() {
    if (horsesadle) horsesadle->rotate(platform::Quat::euler(0, 15, 0));
    if (man) man->set_bool("left", false);
}

void horsecontroller::turnr() {
    if (man) man->set_bool("right", false);
    if (horsesadle) horsesadle->rotate(platform::Quat::euler(0, -15, 0));
}

void horsecontroller::shake_camera(bool on) {
    if (!gameplaycam) return;
    if (auto* shake = gameplaycam->get<camerashake>()) shake->set_enabled(on);
}

void horsecontroller::camshakefalse() {
    shake_camera(false);
}

void horsecontroller::jump() {
    if (horse) horse->set_bool("jump", true);
    if (man) man->set_bool("jump", true);
    invoke<&horsecontroller::jumpfalse>(0.5f);
}

void horsecontroller::jumpfalse() {
    if (man) man->set_bool("jump", false);
    if (horse) horse->set_bool("jump", false);
}

void horsecontroller::shoot() {
    if (man && man->current_state_name() == "idleHorseBowShoot") return;
    if (man) man->set_bool("shoot", true);
    invoke<&horsecontroller::shootfalse>(0.5f);
}

void horsecontroller::shootfalse() {
    if (man) man->set_bool("shoot", false);
}

void horsecontroller::on_frame() {
    if (death::bound) deathfunction();
    if (!controller) return;

    if (controller->grounded()) {
        speed = std::clamp(speed, std::min(minSpeed, maxSpeed), maxSpeed);
        moveDirection = object().rotation() * Vec3{0, 0, 10} * speed;
        if (horse) horse->set_float("horse", horsespeed > 0 ? speed / (2 * horsespeed) : 0.0f);
        if (isjump) {
            isjump = false;
            moveDirection.y = jumpSpeed;
        }
    } else if (auto* running = object().get<platform::AudioSource>()) {
        // In the air: the running sound stops, and speed changes wait for the landing.
        running->set_enabled(false);
    }

    auto& in = input();
    if (in.key_pressed(platform::Key::Left)) turnleft();
    if (in.key_pressed(platform::Key::Right)) turnright();
    if (in.key_pressed(platform::Key::Up)) jump();  // the animation only: the key never lifts off
    if (in.key_pressed(platform::Key::Down)) shoot();

    const float dt = time().delta();
    moveDirection.y -= gravity * dt;
    controller->move(moveDirection * dt);

    Vec3 pos = object().position();
    targetPosition = {xaxis, pos.y, pos.z};
    object().set_position(platform::smooth_damp(pos, targetPosition, velocity, smoothtime, dt));

    xaxis = std::clamp(xaxis, -6.0f, 6.0f);
}

void horsecontroller::deathfunction() {
    scorepause = true;
    time().set_scale(1);
    death::bound = false;  // the sequence runs once per game over
    if (man) {
        man->set_bool("death", true);
        platform::SceneObject& archer = man->object();
        Vec3 at = archer.position();
        archer.set_position({at.x + 1, -0.5f, at.z});
    }
    Vec3 pos = object().position();
    object().set_position({pos.x, pos.y, pos.z - 3.5f});
    if (man) man->object().set_parent(nullptr);  // the archer stays down while the horse goes on
    if (deathcam) deathcam->set_active(true);
    if (gameplaycam) gameplaycam->set_active(false);
    invoke<&horsecontroller::decreasespeed>(0.041f);
    if (horse) horse->set_bool("death", true);
    invoke<&horsecontroller::displaypanel>(5.0f);
    auto& p = prefs();
    if (coins) coins->set_text(std::to_string(p.get_int("totalcoins")));
    if (distance) distance->set_text(std::to_string(gamemanager::score));
    if (highestdistance) highestdistance->set_text(std::to_string(p.get_int("heighestscore")));
    if (PlayGamesServices::instance)
        PlayGamesServices::instance->PostScoreToLB(p.get_int("heighestscore"), leaderboardid);
}

void horsecontroller::decreasespeed() {
    speed = 0;
}

void horsecontroller::displaypanel() {
    if (finaldeath) finaldeath->set_active(true);
    log().info("here we go");
}

// ---- track recycling ----

void horsecontroller::initializearrrays() {
    onecoin = children_of(trackonecoins);
    twocoin = children_of(tracktwocoins);
    threecoin = children_of(trackthreecoins);
    fourcoin = children_of(trackfourcoins);
}

void horsecontroller::oneenemies() {
    clone_at_each(scene(), enemy, trackoneenemies);
}
void horsecontroller::twoenemies() {
    clone_at_each(scene(), enemy, tracktwoenemies);
}
void horsecontroller::threeenemies() {
    clone_at_each(scene(), enemy, trackthreeenemies);
}
void horsecontroller::fourenemies() {
    clone_at_each(scene(), enemy, trackfourenemies);
}
void horsecontroller::activatecoin1() {
    clone_at_each(scene(), coin, onecoin);
}
void horsecontroller::activatecoin2() {
    clone_at_each(scene(), coin, twocoin);
}
void horsecontroller::activatecointhree() {
    clone_at_each(scene(), coin, threecoin);
}
void horsecontroller::activatecoinfour() {
    clone_at_each(scene(), coin, fourcoin);
}

void horsecontroller::move_segment(platform::SceneObject* segment, const platform::SceneObject* anchor) {
    if (segment && anchor) segment->set_position(anchor->position());
}

namespace {
void set_active(platform::SceneObject* o, bool active) {
    if (o) o->set_active(active);
}
}  // namespace

void horsecontroller::on_trigger_enter(platform::SceneObject& other) {
    // Each recycle trigger names the row that puts the next segment ahead; "trakcthreefalse" is
    // spelt as the street's triggers are tagged.
    const std::string& tag = other.tag();
    if (tag == "trackonefalse") {
        speed += 0.5f;
        set_active(trackone, false);
        set_active(track4, false);
        set_active(trackthree, true);
        move_segment(trackthree, trackthreepos);
        threeenemies();
        activatecointhree();
    } else if (tag == "tracktwofalse") {
        speed += 0.5f;
        set_active(tracktwo, false);
        set_active(trackone, false);
        set_active(track4, true);
        move_segment(track4, trackfourpos);
        fourenemies();
        activatecoinfour();
    } else if (tag == "trakcthreefalse") {
        speed += 0.5f;
        move_segment(tracktwo, tracktwopos);
        set_active(trackthree, false);
        set_active(tracktwo, true);
        twoenemies();
        set_active(track4, false);
        activatecoin2();
    } else if (tag == "trackfourfalse") {
        speed += 0.5f;
        set_active(trackone, true);
        move_segment(trackone, trackonepos);
        set_active(trackthree, false);
        set_active(tracktwo, false);
        oneenemies();
        activatecoin1();
    }
}

const platform::Bindings& horsecontroller::bindings() {
    static const platform::Bindings b = platform::BindingsOf<horsecontroller>()
                                            .field("jumpSpeed", &horsecontroller::jumpSpeed)
                                            .field("gravity", &horsecontroller::gravity)
                                            .field("smoothtime", &horsecontroller::smoothtime)
                                            .field("controller", &horsecontroller::controller)
                                            .field("horse", &horsecontroller::horse)
                                            .field("man", &horsecontroller::man)
                                            .field("horsesadle", &horsecontroller::horsesadle)
                                            .field("gameplaycam", &horsecontroller::gameplaycam)
                                            .field("deathcam", &horsecontroller::deathcam)
                                            .field("finaldeath", &horsecontroller::finaldeath)
                                            .field("coins", &horsecontroller::coins)
                                            .field("distance", &horsecontroller::distance)
                                            .field("horsesound", &horsecontroller::horsesound)
                                            .field("horseturn", &horsecontroller::horseturn)
                                            .field("highestdistance", &horsecontroller::highestdistance)
                                            .field("horsespeed", &horsecontroller::horsespeed)
                                            .field("minSpeed", &horsecontroller::minSpeed)
                                            .field("maxSpeed", &horsecontroller::maxSpeed)
                                            .field("leaderboardid", &horsecontroller::leaderboardid)
                                            .field("trackone", &horsecontroller::trackone)
                                            .field("tracktwo", &horsecontroller::tracktwo)
                                            .field("trackthree", &horsecontroller::trackthree)
                                            .field("track4", &horsecontroller::track4)
                                            .field("trackfourpos", &horsecontroller::trackfourpos)
                                            .field("tracktwopos", &horsecontroller::tracktwopos)
                                            .field("trackthreepos", &horsecontroller::trackthreepos)
                                            .field("trackonepos", &horsecontroller::trackonepos)
                                            .field("enemy", &horsecontroller::enemy)
                                            .field("trackoneenemies", &horsecontroller::trackoneenemies)
                                            .field("tracktwoenemies", &horsecontroller::tracktwoenemies)
                                            .field("trackthreeenemies", &horsecontroller::trackthreeenemies)
                                            .field("trackfourenemies", &horsecontroller::trackfourenemies)
                                            .field("trackonecoins", &horsecontroller::trackonecoins)
                                            .field("tracktwocoins", &horsecontroller::tracktwocoins)
                                            .field("trackthreecoins", &horsecontroller::trackthreecoins)
                                            .field("trackfourcoins", &horsecontroller::trackfourcoins)
                                            .field("coin", &horsecontroller::coin)
                                            .operation<&horsecontroller::turnleft>()
                                            .operation<&horsecontroller::turnright>()
                                            .operation<&horsecontroller::jump>()
                                            .operation<&horsecontroller::shoot>();
    return b;
}
