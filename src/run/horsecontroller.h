#pragma once
// The rider: lanes, jumps and shots from swipes and arrow keys, forward motion with gravity, the
// speed model, the death sequence, and the recycling of the street's track segments as the rider
// passes their triggers.

#include <string>
#include <vector>

#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/ui.h"

class horsecontroller : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    float jumpSpeed = 5;  // units/s at lift-off
    float gravity = 20;   // units/s²
    float smoothtime = 0.2f;
    float xaxis = 0;  // target x: -6, 0 or +6
    platform::CharacterMover* controller = nullptr;
    platform::Animator* horse = nullptr;
    platform::Animator* man = nullptr;
    platform::SceneObject* horsesadle = nullptr;
    platform::SceneObject* gameplaycam = nullptr;
    platform::SceneObject* deathcam = nullptr;
    platform::SceneObject* finaldeath = nullptr;
    platform::Text* coins = nullptr;
    platform::Text* distance = nullptr;
    platform::AudioSource* horsesound = nullptr;
    const platform::AudioClip* horseturn = nullptr;
    platform::Text* highestdistance = nullptr;
    float horsespeed = 0;  // base speed, must be above 0
    float minSpeed = 0;
    float maxSpeed = 8;
    bool isjump = false;  // a lift-off request for the next grounded frame
    std::string leaderboardid = "CgkIhoofshot000001";

    // Track segments and what fills them.
    platform::SceneObject* trackone = nullptr;
    platform::SceneObject* tracktwo = nullptr;
    platform::SceneObject* trackthree = nullptr;
    platform::SceneObject* track4 = nullptr;
    platform::SceneObject* trackfourpos = nullptr;
    platform::SceneObject* tracktwopos = nullptr;
    platform::SceneObject* trackthreepos = nullptr;
    platform::SceneObject* trackonepos = nullptr;
    const platform::Template* enemy = nullptr;
    std::vector<platform::SceneObject*> trackoneenemies, tracktwoenemies, trackthreeenemies, trackfourenemies;
    platform::SceneObject* trackonecoins = nullptr;
    platform::SceneObject* tracktwocoins = nullptr;
    platform::SceneObject* trackthreecoins = nullptr;
    platform::SceneObject* trackfourcoins = nullptr;
    std::vector<platform::SceneObject*> onecoin, twocoin, threecoin, fourcoin;
    const platform::Template* coin = nullptr;

    // Run-wide values.
    static inline float speed = 1;          // forward velocity is 10 × speed units/s
    static inline bool scorepause = false;  // score ticks add nothing while set
    static inline bool paused = false;      // swipes are ignored while set

    void On_SwipeEnd(const platform::Gesture& gesture);
    void turnleft();
    void turnright();
    void turnl();
    void turnr();
    void camshakefalse();
    void jump();
    void jumpfalse();
    void shoot();
    void shootfalse();
    void getcontroller();
    void deathfunction();
    void decreasespeed();
    void displaypanel();

    void initializearrrays();
    void oneenemies();
    void twoenemies();
    void threeenemies();
    void fourenemies();
    void activatecoin1();
    void activatecoin2();
    void activatecointhree();
    void activatecoinfour();

    // The lane being ridden or moved to: -1 left, 0 middle, +1 right.
    int lane() const { return playerPosInt; }

private:
    void on_enable() override;
    void on_destroy() override;
    void on_first_frame() override;
    void on_frame() override;
    void on_trigger_enter(platform::SceneObject& other) override;
    void shake_camera(bool on);
    void move_segment(platform::SceneObject* segment, const platform::SceneObject* anchor);

    int playerPosInt = 0;
    platform::Vec3 velocity{};
    platform::Vec3 targetPosition{};
    platform::Vec3 moveDirection{};
    int swipe_subscription_ = 0;
};
