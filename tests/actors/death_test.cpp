// The rider's trigger volume met by real contacts: pickups and their timers, the coin meter, the
// hazard rule, death, the two revives and game over.

#include "actors/death.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "actorworld.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "support/paramname.h"

namespace {

using platform::SceneObject;
using platform::Vec3;

// The rider with its trigger volume and the death script, the panels and effects it switches,
// and pickups placed 100 units apart so that every touch is a contact of its own.
class DeathVolume : public actors_test::ActorWorld {
protected:
    // The death script goes on last and its fields are set before the first frame runs, so that
    // frame already finds every panel, effect and sound in place. The rider waits at z -1000, far
    // from the pickups, which stand on z 0.
    DeathVolume() {
        rider = &make("rider", rest, "Player");
        rider->add<platform::Body>();
        box(*rider, {1.6f, 2.6f, 3.6f}, true);
        running = &rider->add<platform::AudioSource>();
        sfx = &make("sfx").add<platform::AudioSource>();
        horse = &make("horse").add<platform::Animator>();
        archer = &make("archer").add<platform::Animator>();
        deathpanel = &make("deathpanel");
        deathpanel->set_active(false);
        gameplay = &make("gameplay");
        shield = &make("sheildparticle");
        shield->set_active(false);
        boostfx = &make("boostparticel");
        boostfx->set_active(false);
        fxpos = &make("coinpickpos", {5, 1, -990});
        fxpos->set_rotation(platform::Quat::euler(0, 90, 0));

        d = &rider->add<death>();
        d->sound = sfx;
        d->coinclip = &coinclip;
        d->pickable2 = &pickclip;
        d->coinpickparticle = &coinfx;
        d->coinpickpos = fxpos;
        d->boostparticel = boostfx;
        d->deathpanel = deathpanel;
        d->gameplay = gameplay;
        d->sheildparticle = shield;
        d->running = running;
        d->deathsound = &deathclip;
        d->horse = horse;
        d->ArcherAnim = archer;
        frames(1);  // the death object's first frame
        // Empties the record of played sounds, so a test sees only those it causes itself.
        world.audio_mixer().take_recent();
    }

    // An empty tag makes a hazard with a solid box; a tagged object gets a trigger box. The offset
    // grows before it is used, so the first object stands at x 100, the second at 200.
    SceneObject& pickup(const std::string& tag) {
        next_x += 100;
        SceneObject& o = make(tag.empty() ? "hazard" : tag, {next_x, 0, 0}, tag);
        box(o, {1.5f, 1.5f, 1.5f}, !tag.empty());
        o.add<platform::MeshRenderer>();
        return o;
    }
    // One frame with the rider on the object, then the rider is taken away again.
    void touch(SceneObject& o) {
        // The position is read before the frame, and the object is not used after it, because a
        // coin is gone by then. The call takes one frame of game time. No frame follows the move
        // back, so tests that touch the same object twice run frames in between to let the first
        // contact end.
        rider->set_position(o.position());
        frames(1);
        rider->set_position(rest);
    }
    static bool mesh_shown(const SceneObject& o) { return o.get<platform::MeshRenderer>()->enabled(); }
    bool dead() const { return deathpanel->active_self(); }
    // Each entry reads "source:clip". Reading empties the mixer's record, so a call reports what
    // was played since the previous call and a second call in a row gives nothing.
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (const auto& p : world.audio_mixer().take_recent()) out.push_back(p.source + ":" + p.clip);
        return out;
    }

    const Vec3 rest{0, 0, -1000};
    float next_x = 0;
    const platform::AudioClip coinclip{"coinclip"}, pickclip{"pickable2"}, deathclip{"deathsound"};
    const platform::Template coinfx{"coinfx", nullptr};
    SceneObject* rider = nullptr;
    platform::AudioSource* running = nullptr;
    platform::AudioSource* sfx = nullptr;
    platform::Animator* horse = nullptr;
    platform::Animator* archer = nullptr;
    SceneObject* deathpanel = nullptr;
    SceneObject* gameplay = nullptr;
    SceneObject* shield = nullptr;
    SceneObject* boostfx = nullptr;
    SceneObject* fxpos = nullptr;
    death* d = nullptr;
};

// The fixture's own death object has already had its first frame, so the resets seen here come
// from the second one. The statics are set to non-default values beforehand to make each reset
// visible.
TEST_F(DeathVolume, FirstFrameClaimsInstanceAndResetsTheMeterInvulnerabilityAndMagnet) {
    death::fillamount = 0.5f;
    death::boostt = true;
    death::coinboost = true;
    coinrotate::magnet = true;
    death& second = make("second").add<death>();
    frames(1);
    EXPECT_EQ(death::instance, &second);
    EXPECT_EQ(death::fillamount, 0);
    EXPECT_FALSE(death::boostt);
    // The magnet's timer went with the previous run; the payout is carried over.
    EXPECT_FALSE(coinrotate::magnet);
    EXPECT_TRUE(death::coinboost);
}

TEST_F(DeathVolume, InstanceIsClearedWhenItsObjectGoesSoARewardCannotReachIt) {
    SceneObject& other = make("other");
    death& later = other.add<death>();
    frames(1);
    ASSERT_EQ(death::instance, &later);
    // The rider's script was the instance until the later one took over. Clearing the pointer
    // without comparing it first would wipe out the later object's claim here.
    world.destroy(*rider);
    frames(1);
    EXPECT_EQ(death::instance, &later) << "an object that is no longer the instance leaves it alone";
    world.destroy(other);
    frames(1);
    EXPECT_EQ(death::instance, nullptr);
}

TEST_F(DeathVolume, CoinPaysOneFillsTheMeterAndGoesWithAnEffectThatLastsOneSecond) {
    prefs.set_int("totalcoins", 41);
    SceneObject& coin = pickup("coin");
    const auto id = coin.id();
    touch(coin);
    EXPECT_EQ(prefs.get_int("totalcoins"), 42);
    EXPECT_FALSE(exists(id));
    EXPECT_EQ(death::fillamount, 0.02f);
    EXPECT_EQ(sounds(), std::vector<std::string>{"sfx:coinclip"});
    SceneObject* fx = world.find("coinfx");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->position(), fxpos->position());
    EXPECT_NEAR(fx->rotation().euler_angles().y, 90, 1e-3);
    // The two checks lie on either side of one second: the effect is still there at 0.95 s and
    // gone at 1.05 s.
    run(0.95);
    EXPECT_NE(world.find("coinfx"), nullptr);
    run(0.1);
    EXPECT_EQ(world.find("coinfx"), nullptr);
    EXPECT_FALSE(dead());
}

TEST_F(DeathVolume, MeterPassesOneOnThe51stCoinAndThe52ndStartsThePayout) {
    for (int n = 1; n <= 52; ++n) {
        touch(pickup("coin"));
        if (n == 50) {
            // Fifty additions of 0.02f round to just under 1. The 51st coin therefore still finds
            // the meter below one and adds its share, reaching 1.0199996, and only the 52nd finds
            // it full. The exact comparisons hold only while the meter is summed coin by coin in
            // float.
            EXPECT_EQ(death::fillamount, 0.9999996f);
        }
        if (n == 51) {
            EXPECT_EQ(death::fillamount, 1.0199996f);
            EXPECT_FALSE(death::coinboost);
        }
    }
    EXPECT_TRUE(death::coinboost);
    EXPECT_EQ(death::fillamount, 1.0199996f) << "the coin that starts the payout adds nothing";
    // The coin that starts the payout is still paid into the total, though it leaves the meter
    // alone.
    EXPECT_EQ(prefs.get_int("totalcoins"), 52);
}

struct MagnetCase {
    int level;  // stored "magnetdurations"; -1: absent
    double seconds;
    const char* name;
};

class MagnetLength : public DeathVolume, public testing::WithParamInterface<MagnetCase> {};

TEST_P(MagnetLength, LastsTheStoredValuePlusThreeSeconds) {
    // With -1 the key is never written, so the absent value has to count as 0 and give 0 + 3 = 3
    // seconds.
    if (GetParam().level >= 0) prefs.set_int("magnetdurations", GetParam().level);
    SceneObject& m = pickup("magnet");
    touch(m);
    EXPECT_TRUE(coinrotate::magnet);
    EXPECT_FALSE(mesh_shown(m));
    EXPECT_EQ(sounds(), std::vector<std::string>{"sfx:pickable2"});
    run(GetParam().seconds - 0.05);
    EXPECT_TRUE(coinrotate::magnet);
    EXPECT_FALSE(mesh_shown(m));
    run(0.1);
    EXPECT_FALSE(coinrotate::magnet);
    EXPECT_TRUE(mesh_shown(m));
}

INSTANTIATE_TEST_SUITE_P(Levels, MagnetLength,
                         testing::Values(MagnetCase{-1, 3, "absent_lasts_3s"},
                                         MagnetCase{3, 6, "stored_3_lasts_6s"},
                                         MagnetCase{12, 15, "stored_12_lasts_15s"}),
                         testing_support::field_name<MagnetCase>);

// The magnets share one flag and one record of which mesh to show again, and a later pickup
// overwrites that record. The first timer, due at 3 s, finds the second magnet there; the second
// timer, due at about 4 s, finds it again, so nothing shows the first.
TEST_F(DeathVolume, EarlierMagnetTimerEndsTheMagnetAndShowsOnlyTheLaterMagnet) {
    SceneObject& first = pickup("magnet");
    SceneObject& second = pickup("magnet");
    touch(first);
    run(1);
    touch(second);
    run(2.1);  // the first timer has run
    EXPECT_FALSE(coinrotate::magnet);
    EXPECT_TRUE(mesh_shown(second));
    EXPECT_FALSE(mesh_shown(first));
    run(1);  // the second timer has run too
    EXPECT_FALSE(mesh_shown(first)) << "the first magnet stays hidden";
}

TEST_F(DeathVolume, GemCountsAndHidesForFourSecondsAndASecondGemInheritsTheTimer) {
    prefs.set_int("totalgems", 3);
    SceneObject& g1 = pickup("gem");
    SceneObject& g2 = pickup("gem");
    touch(g1);
    EXPECT_EQ(prefs.get_int("totalgems"), 4);
    EXPECT_FALSE(mesh_shown(g1));
    run(3.9);
    EXPECT_FALSE(mesh_shown(g1));
    run(0.15);
    // The mesh is back at 4.05 s, and only then is the gem touched again, so the second half
    // starts with no timer pending.
    EXPECT_TRUE(mesh_shown(g1));

    touch(g1);
    run(1);
    touch(g2);
    EXPECT_EQ(prefs.get_int("totalgems"), 6);
    // About 4.1 s after g1 was touched and 3.1 s after g2: only the first timer has run out, and
    // it shows the gem picked up last.
    run(3.1);
    EXPECT_TRUE(mesh_shown(g2));
    EXPECT_FALSE(mesh_shown(g1));
    // A hidden pickup still has its collider: riding through it collects it again.
    touch(g1);
    EXPECT_EQ(prefs.get_int("totalgems"), 7);
}

class BoostLength : public DeathVolume, public testing::WithParamInterface<int> {};

// With level 0 the boost length is 3 s: speed rises at 0.5 s, falls back at 3.5 s, and the
// protection ends at 5.5 s. A higher level moves the last two times by the same number of seconds.
TEST_P(BoostLength, SpeedsUpAfterHalfASecondAndProtectsUntilTwoSecondsAfterItsEnd) {
    prefs.set_int("boosttime", GetParam());
    const double L = GetParam() + 3;
    horsecontroller::speed = 2;
    SceneObject& current = pickup("current");
    SceneObject& hazard = pickup("");
    touch(current);
    EXPECT_FALSE(mesh_shown(current));
    EXPECT_EQ(sounds(), std::vector<std::string>{"sfx:pickable2"});
    run(0.45);
    EXPECT_EQ(horsecontroller::speed, 2);
    EXPECT_FALSE(death::boostt);
    run(0.1);
    // A boost adds 5 to the speed found when it starts, here 2 + 5, not when the pickup is
    // touched.
    EXPECT_EQ(horsecontroller::speed, 7);
    EXPECT_TRUE(death::boostt);
    EXPECT_TRUE(boostfx->active_self());
    EXPECT_TRUE(mesh_shown(current));
    // The clock stands at 0.55 s, so this reaches L + 0.45, just before the boost ends at L + 0.5;
    // the following 0.1 s crosses that end.
    run(L - 0.1);
    EXPECT_EQ(horsecontroller::speed, 7);
    run(0.1);
    EXPECT_EQ(horsecontroller::speed, 2);
    EXPECT_FALSE(boostfx->active_self());
    EXPECT_TRUE(death::boostt);
    run(1.9);
    touch(hazard);
    EXPECT_FALSE(dead()) << "still protected just before 2.5 + L s";
    run(0.1);
    EXPECT_FALSE(death::boostt);
    touch(hazard);
    EXPECT_TRUE(dead());
}

INSTANTIATE_TEST_SUITE_P(Levels, BoostLength, testing::Values(0, 2, 4),
                         testing_support::number_name<int>("level_"));

// The touch gives no protection by itself; it begins with the speed-up at 0.5 s, and at 0.3 s the
// hazard still counts.
TEST_F(DeathVolume, HazardInTheHalfSecondBeforeTheBoostStartsKills) {
    SceneObject& current = pickup("current");
    SceneObject& hazard = pickup("");
    touch(current);
    run(0.3);
    touch(hazard);
    EXPECT_TRUE(dead());
}

TEST_F(DeathVolume, SecondBoostSavesTheBoostedSpeedAndBothEndsRestoreIt) {
    horsecontroller::speed = 2;
    SceneObject& c1 = pickup("current");
    SceneObject& c2 = pickup("current");
    touch(c1);
    run(1);
    touch(c2);
    run(0.6);
    EXPECT_EQ(horsecontroller::speed, 12);
    run(2);  // the first boost has ended
    EXPECT_EQ(horsecontroller::speed, 7);
    run(1.5);  // and the second
    EXPECT_EQ(horsecontroller::speed, 7);
}

// The largest 32-bit value plus 3 does not fit in 32 bits. A wrapped, negative length would end
// the boost at once, so after 10 s the speed must still be 2 + 5.
TEST_F(DeathVolume, HugeBoostLevelNeitherOverflowsNorEndsTheBoost) {
    prefs.set_int("boosttime", std::numeric_limits<std::int32_t>::max());
    horsecontroller::speed = 2;
    touch(pickup("current"));
    run(10);
    EXPECT_EQ(horsecontroller::speed, 7);
    EXPECT_TRUE(death::boostt);
}

TEST_F(DeathVolume, QuadIsSwitchedOffForTwoSecondsAndNeitherCountsNorKills) {
    SceneObject& quad = pickup("quad");
    touch(quad);
    EXPECT_FALSE(quad.active_self());
    EXPECT_FALSE(dead());
    EXPECT_EQ(prefs.get_int("totalcoins"), 0);
    EXPECT_TRUE(sounds().empty());
    run(1.9);
    EXPECT_FALSE(quad.active_self());
    run(0.15);
    EXPECT_TRUE(quad.active_self());
}

// A tag that matches no pickup falls under the hazard rule, even on a trigger box. The capital
// letter alone turns the coin into something that kills and pays nothing.
TEST_F(DeathVolume, TagsAreMatchedExactly) {
    SceneObject& lookalike = pickup("Coin");
    touch(lookalike);
    EXPECT_TRUE(dead());
    EXPECT_EQ(prefs.get_int("totalcoins"), 0);
}

TEST_F(DeathVolume, DeathStopsTheRiderShowsThePanelAndLetsTheClockRun) {
    horsecontroller::speed = 6;
    const float scale_before = world.time().scale();
    touch(pickup(""));
    EXPECT_TRUE(dead());
    EXPECT_FALSE(gameplay->active_self());
    EXPECT_FALSE(running->enabled());
    // Death raises the same flag that boosts use for protection, which is why the second hazard
    // below causes no second death sound.
    EXPECT_TRUE(death::boostt);
    EXPECT_EQ(horsecontroller::speed, 0);
    for (auto* a : {horse, archer}) {
        EXPECT_TRUE(a->get_bool("death"));
        EXPECT_FALSE(a->get_bool("health"));
    }
    EXPECT_EQ(sounds(), std::vector<std::string>{"sfx:deathsound"});
    EXPECT_EQ(world.time().scale(), scale_before);
    EXPECT_FALSE(horsecontroller::scorepause);

    // More hazards do nothing; pickups still count.
    prefs.set_int("totalgems", 0);
    touch(pickup(""));
    EXPECT_TRUE(sounds().empty());
    touch(pickup("gem"));
    EXPECT_EQ(prefs.get_int("totalgems"), 1);

    // Death itself leaves the clock running; this separate call is what stops game time.
    d->showbanner();
    EXPECT_EQ(world.time().scale(), 0);
}

class GemRevive : public DeathVolume, public testing::WithParamInterface<int> {
protected:
    // The hazard comes first because the contact needs a frame to be met, and showbanner then
    // stops the clock as it would be under the panel.
    void die() {
        touch(pickup(""));
        d->showbanner();
    }
};

TEST_P(GemRevive, NeedsAGemAndCostsOne) {
    const int gems = GetParam();
    prefs.set_int("totalgems", gems);
    die();
    d->clickonreward();
    if (gems < 1) {
        EXPECT_TRUE(dead());
        EXPECT_EQ(prefs.get_int("totalgems"), gems);
        // The single write counted is the test's own set_int above; a refused revive must not
        // store even an unchanged balance.
        EXPECT_EQ(prefs.writes("totalgems"), 1) << "nothing is written";
        EXPECT_EQ(world.time().scale(), 0);
        EXPECT_EQ(horsecontroller::speed, 0);
        return;
    }
    EXPECT_FALSE(dead());
    EXPECT_EQ(prefs.get_int("totalgems"), gems - 1);
    EXPECT_EQ(horsecontroller::speed, 3.5f);
}

INSTANTIATE_TEST_SUITE_P(Balances, GemRevive, testing::Values(-2, 0, 1, 5),
                         testing_support::number_name<int>("gems_"));

// An absent balance is treated as no gems, and asking for the revive must not create the key.
TEST_F(DeathVolume, GemReviveWithTheKeyAbsentDoesNothing) {
    touch(pickup(""));
    d->clickonreward();
    EXPECT_TRUE(dead());
    EXPECT_FALSE(prefs.has_key("totalgems"));
}

class Protection : public DeathVolume, public testing::WithParamInterface<int> {};

// The protection is timed from the revive, not from the death. With level 0 it lasts 3 s: the
// second hazard touch ends at about 2.97 s and is survived, and three more frames pass the end.
TEST_P(Protection, ReviveRunsAtThreeAndAHalfProtectedForShieldLevelPlusThreeSeconds) {
    prefs.set_int("sheildtime", GetParam());
    const double P = GetParam() + 3;
    horsecontroller::speed = 8;
    // Set by hand so that the later check shows the revive clearing it.
    horsecontroller::scorepause = true;
    SceneObject& hazard = pickup("");
    touch(hazard);
    d->showbanner();
    // These frames run at time scale 0; were game time to advance here, the protection would no
    // longer match the times checked below.
    run(2);  // paused: nothing moves on
    d->rewardedvideo();
    EXPECT_EQ(horsecontroller::speed, 3.5f);
    EXPECT_EQ(world.time().scale(), 1);
    EXPECT_FALSE(horsecontroller::scorepause);
    EXPECT_FALSE(dead());
    EXPECT_TRUE(gameplay->active_self());
    EXPECT_TRUE(running->enabled());
    EXPECT_TRUE(shield->active_self());
    for (auto* a : {horse, archer}) {
        EXPECT_TRUE(a->get_bool("health"));
        EXPECT_FALSE(a->get_bool("death"));
    }
    run(P - 0.05);
    touch(hazard);
    EXPECT_FALSE(dead());
    EXPECT_TRUE(shield->active_self());
    run(0.05);
    EXPECT_FALSE(death::boostt);
    EXPECT_FALSE(shield->active_self());
    touch(hazard);
    EXPECT_TRUE(dead());
}

INSTANTIATE_TEST_SUITE_P(Levels, Protection, testing::Values(0, 2, 4),
                         testing_support::number_name<int>("shield_"));

// Revive and boost share one protection flag, and the end that comes first clears it for both. The
// shield effect keeps its own 7 s, so at 5.6 s it still shows while the rider can be killed.
TEST_F(DeathVolume, BoostEndingFirstEndsTheProtectionButNotTheShieldEffect) {
    prefs.set_int("totalgems", 1);
    prefs.set_int("sheildtime", 4);  // protected for 7 s
    SceneObject& hazard = pickup("");
    touch(hazard);
    d->clickonreward();
    EXPECT_EQ(prefs.get_int("totalgems"), 0);
    touch(pickup("current"));  // boost 0.5 s to 3.5 s, protected to 5.5 s
    run(5.6);
    EXPECT_FALSE(death::boostt);
    EXPECT_TRUE(shield->active_self());
    touch(hazard);
    EXPECT_TRUE(dead());
}

// A boost that starts under the death panel saved the dead rider's 0: after the revive its end
// leaves the revive's speed. One that started at full speed still gives that speed back.
TEST_F(DeathVolume, ABoostRunningAcrossAReviveEndsNoSlowerThanTheRevive) {
    SceneObject& hazard = pickup("");
    touch(pickup("current"));
    run(0.3);
    touch(hazard);
    // The clock reaches about 0.62 s, past the start at 0.5 s, with the rider already dead and at
    // speed 0. The 3 s run below goes to about 3.62 s, just past the end at 3.5 s.
    run(0.3);  // the boost starts under the panel
    ASSERT_TRUE(boostfx->active_self());
    d->showbanner();
    d->rewardedvideo();
    run(3);
    EXPECT_FALSE(boostfx->active_self());
    EXPECT_EQ(horsecontroller::speed, 3.5f);
}

TEST_F(DeathVolume, ABoostFromFullSpeedRunningAcrossAReviveGivesThatSpeedBack) {
    SceneObject& hazard = pickup("");
    touch(hazard);
    d->rewardedvideo();  // protected for 3 s
    // Set after the revive, which puts the speed at 3.5. The boost then saves this 6, and as it is
    // above the second revive's 3.5 the boost's end gives it back.
    horsecontroller::speed = 6;
    run(2);
    touch(pickup("current"));  // boost 2.5 s to 5.5 s
    run(1.1);                  // the protection has ended the boost's invulnerability
    touch(hazard);
    ASSERT_TRUE(dead());
    d->rewardedvideo();
    run(2.5);
    EXPECT_EQ(horsecontroller::speed, 6);
}

TEST_F(DeathVolume, AdvertReviveGoesThroughTheControllerWhenThereIsOne) {
    touch(pickup(""));
    d->ShowRewardedAd();  // no controller: nothing
    EXPECT_TRUE(log.take_recent().empty());
    make("ads").add<GoogleAdMobController>();
    // Adding the component is enough to register the controller; no frame has run in between.
    ASSERT_NE(GoogleAdMobController::Instance, nullptr);
    d->ShowRewardedAd();
    EXPECT_TRUE(log.take_recent().empty()) << "with no rewarded advert held the show is silent";
    EXPECT_TRUE(dead()) << "no advert was shown, the panel stays";
}

struct GameOverCase {
    int best;  // stored "heighestscore"; -1: absent
    int score;
    int stored;  // afterwards
    int writes;
    const char* name;
};

class GameOver : public DeathVolume, public testing::WithParamInterface<GameOverCase> {};

TEST_P(GameOver, EndsTheRunAndKeepsTheBestDistance) {
    const auto& c = GetParam();
    if (c.best >= 0) prefs.set_int("heighestscore", c.best);
    // Counted after the stored best is set up, so the test's own write is left out of the
    // difference.
    const int before = prefs.writes("heighestscore");
    touch(pickup(""));
    d->showbanner();
    // Death has already set this flag; clearing it shows that gameover sets it again itself.
    horse->set_bool("death", false);
    gamemanager::score = c.score;
    d->gameover();
    EXPECT_TRUE(death::bound);
    EXPECT_TRUE(horsecontroller::scorepause);
    EXPECT_FALSE(deathpanel->active_self());
    EXPECT_FALSE(gameplay->active_self());
    EXPECT_EQ(world.time().scale(), 1);
    EXPECT_TRUE(horse->get_bool("death"));
    EXPECT_EQ(prefs.get_int("heighestscore"), c.stored);
    EXPECT_EQ(prefs.writes("heighestscore") - before, c.writes);
}

// A score equal to the best is written again, so the comparison includes equality. That also
// covers the absent key: it reads as 0, a score of 0 equals it, and the key is stored.
INSTANTIATE_TEST_SUITE_P(Scores, GameOver,
                         testing::Values(GameOverCase{500, 800, 800, 1, "best_beaten_is_rewritten"},
                                         GameOverCase{500, 500, 500, 1, "best_equal_is_rewritten"},
                                         GameOverCase{500, 499, 500, 0, "best_kept_below_it"},
                                         GameOverCase{-1, 0, 0, 1, "absent_best_is_written"}),
                         testing_support::field_name<GameOverCase>);

}  // namespace
