#include "run/horsecontroller2.h"

#include <cmath>

#include "actors/death.h"
#include "platform/input.h"
#include "platform/time.h"

using platform::Key;
using platform::TouchPhase;
using platform::Vec3;

namespace {

constexpr float kX = 99;
constexpr float kY = 15.85f;
// The lanes lie along z and are not evenly spaced: 0.32 from left to middle, 0.284 on to right.
constexpr float kLeftZ = -64.18f;
constexpr float kMiddleZ = -64.5f;
constexpr float kRightZ = -64.784f;

float lane_z(int lane) {
    return lane == 0 ? kMiddleZ : lane == -1 ? kLeftZ : kRightZ;
}

}  // namespace

void horsecontroller2::on_first_frame() {
    audiocomponent = object().get<platform::AudioSource>();
    platformBackSpeed = 2.5f;
    playerPosInt = 0;
    anim = object().get<platform::Animator>();
    if (anim) anim->set_speed(1);
    targetPosition = {kX, kY, kMiddleZ};
    previousplayerpos = 0;
}

void horsecontroller2::on_frame() {
    if (!read_touches() || !read_keys()) return;

    object().set_position(
        platform::smooth_damp(object().position(), targetPosition, velocity, smoothTime, time().delta()));

    // The anchor takes the horse's x and z at once and eases only its height, a fifth of the way
    // each frame whatever the frame time.
    if (cameracube) {
        const Vec3 pos = object().position();
        const Vec3 at{pos.x, cameracube->position().y, pos.z};
        cameracube->set_position(at + (pos - at) * 0.2f);
    }
}

bool horsecontroller2::read_touches() {
    for (const auto& t : input().touches()) {
        if (t.phase == TouchPhase::Began) fp = lp = {t.x, t.y};
        if (t.phase != TouchPhase::Ended) continue;
        lp = {t.x, t.y};
        // Raw pixels, y up: a positive dx moved left, a positive dy moved down.
        if (!swipe(fp.x - lp.x, fp.y - lp.y)) return false;
    }
    return true;
}

bool horsecontroller2::swipe(float dx, float dy) {
    const bool horizontal = std::abs(dx) > std::abs(dy);
    if (dx > 80 && horizontal) {
        if (death::bound) return true;
        if (!left_step()) return false;
        turn_animation("turnl");
    } else if (dx < -80 && horizontal) {
        // Under game over the step is refused but the turn still shows.
        if (!death::bound && !right_step()) return false;
        turn_animation("turnr");
    } else if (dy > 50) {
        if (audiocomponent) audiocomponent->play_one_shot(down, 1);
        if (in_state("down")) return false;
        if (anim) {
            anim->set_bool("down", true);
            anim->set_bool("running", false);
            anim->set_bool("jump", false);
        }
        targetPosition.y = kY;
        invoke<&horsecontroller2::downfalse>(0.75f);
    } else if (dy < -60 && !death::bound) {
        if (anim) anim->set_speed(1);
        if (in_state("jump")) return false;
        const bool ducking = in_state("down");
        targetPosition.y += ducking ? 0.18f : 0.16f;
        if (anim) {
            anim->set_bool("running", false);
            anim->set_bool("jump", true);
            if (ducking) anim->set_bool("down", false);
        }
        invoke<&horsecontroller2::run>(0.1f);
        invoke<&horsecontroller2::fall>(0.6f);
        if (audiocomponent) audiocomponent->play_one_shot(jump, 0.7f);
    }
    return true;
}

bool horsecontroller2::read_keys() {
    auto& in = input();
    if (in.key_pressed(Key::Left) && !death::bound) {
        if (!left_step()) return false;
        turn_animation("turnl");
    }
    if (in.key_pressed(Key::Right) && !death::bound) {
        if (!right_step()) return false;
        turn_animation("turnr");
    }
    if (in.key_pressed(Key::Up)) {
        if (anim) anim->set_bool("temp", false);
        if (!death::bound) {
            if (audiocomponent) audiocomponent->play_one_shot(jump, 0.7f);
            if (anim) anim->set_speed(1);
            // No fall follows: the raised target stays until a step, a duck or a restore.
            targetPosition.y += 0.16f;
            if (anim) {
                anim->set_bool("running", false);
                anim->set_bool("jump", true);
            }
            invoke<&horsecontroller2::run>(0.1f);
        }
    }
    if (in.key_pressed(Key::F)) platformBackSpeed += 0.5f;
    if (in.key_pressed(Key::A)) {
        if (anim) {
            anim->set_bool("turnr", true);
            anim->set_bool("running", false);
        }
        invoke<&horsecontroller2::turnf>(0.2f);
    }
    if (in.key_pressed(Key::B)) platformBackSpeed -= 0.5f;
    return true;
}

bool horsecontroller2::left_step() {
    if (audiocomponent) audiocomponent->play_one_shot(turn, 1);
    if (anim) anim->set_bool("temp", true);
    invoke<&horsecontroller2::turnlfalse>(0.3f);
    previousplayerpos = playerPosInt;
    if (playerPosInt == -1) return false;
    go_to_lane(playerPosInt - 1);
    return true;
}

bool horsecontroller2::right_step() {
    if (audiocomponent) audiocomponent->play_one_shot(turn, 1);
    if (anim) anim->set_bool("temp", true);
    invoke<&horsecontroller2::turnrfalse>(0.3f);
    previousplayerpos = playerPosInt;
    if (playerPosInt == 1) return false;
    go_to_lane(playerPosInt + 1);
    return true;
}

void horsecontroller2::go_to_lane(int lane) {
    playerPosInt = lane;
    targetPosition = {kX, kY, lane_z(lane)};
}

void horsecontroller2::turn_animation(const char* flag) {
    if (!anim) return;
    if (in_state("down")) {
        anim->set_bool(flag, true);
        anim->set_bool("down", false);
    } else {
        anim->set_bool(flag, !in_state("jump"));
    }
}

bool horsecontroller2::in_state(const char* name) const {
    return anim && anim->current_state_name() == name;
}

void horsecontroller2::on_collision_enter(platform::SceneObject& other) {
    if (other.compare_tag("rola")) reverseposition();
}

void horsecontroller2::reverseposition() {
    // Any index but the middle and the left one means the right lane.
    go_to_lane(previousplayerpos == 0 || previousplayerpos == -1 ? previousplayerpos : 1);
}

void horsecontroller2::clickonaccelerate() {
    platformBackSpeed += 0.5f;
}

void horsecontroller2::clickonbrake() {
    platformBackSpeed -= 0.5f;
}

void horsecontroller2::turnlfalse() {
    if (anim) anim->set_bool("turnl", false);
}

void horsecontroller2::turnrfalse() {
    if (anim) anim->set_bool("turnr", false);
}

void horsecontroller2::run() {
    if (!anim) return;
    anim->set_bool("running", true);
    anim->set_bool("jump", false);
}

void horsecontroller2::fall() {
    targetPosition.y = kY;
}

void horsecontroller2::downfalse() {
    if (!anim) return;
    anim->set_bool("down", false);
    anim->set_bool("running", true);
}

void horsecontroller2::turnf() {
    if (!anim) return;
    anim->set_bool("turnr", false);
    anim->set_bool("running", true);
}

const platform::Bindings& horsecontroller2::bindings() {
    static const platform::Bindings b = platform::BindingsOf<horsecontroller2>()
                                            .field("smoothTime", &horsecontroller2::smoothTime)
                                            .field("cameracube", &horsecontroller2::cameracube)
                                            .field("turn", &horsecontroller2::turn)
                                            .field("jump", &horsecontroller2::jump)
                                            .field("down", &horsecontroller2::down)
                                            .operation<&horsecontroller2::clickonaccelerate>()
                                            .operation<&horsecontroller2::clickonbrake>();
    return b;
}
