// What the runtime tells a sound output about its sources: which are live and sounding, when one
// was started again, and the one-shots, while the dump's record of plays stays as it was.

#include <gtest/gtest.h>

#include <functional>

#include "engine/facilities.h"
#include "engine/memoryprefsstore.h"
#include "engine/world.h"
#include "platform/audio.h"

namespace {

class AudioSourceTest : public testing::Test {
protected:
    // Members are built in this order and destroyed in reverse, so the prefs and the log exist
    // before the world that is given them and outlast it.
    engine::MemoryPrefsStore prefs;
    engine::LogSink log{nullptr};
    engine::World world{{}, prefs, log};
    const platform::AudioClip loop_clip{"running"}, shot_clip{"coin"};
    // Filled in by the scene's setup function. The scene owns both objects, so the pointers are of
    // no use once the holder is destroyed.
    platform::SceneObject* holder = nullptr;
    platform::AudioSource* source = nullptr;

    // The source is set to play on enable but left disabled, so each test begins with a live,
    // silent source whose start count is 0. Enabling it is then the first start.
    void SetUp() override {
        world.register_scene("s", [&](platform::Runtime& rt) {
            holder = &rt.scene().create("rider");
            source = &holder->add<platform::AudioSource>();
            source->clip = &loop_clip;
            source->loop = true;
            source->play_on_enable = true;
            source->set_enabled(false);
        });
        world.load_now("s");
        world.frame(1.0 / 60);
    }
    // Finds the mixer's entry for the source, or null when it is not live. The entry belongs to
    // the mixer's list, so ask again after each change and do not keep the pointer.
    const engine::AudioMixer::LiveSource* live() {
        for (const auto& s : world.audio_mixer().sources())
            if (s.source == source) return &s;
        return nullptr;
    }
};

TEST_F(AudioSourceTest, ASourceSoundsWhileEnabledAndLiveAndEachStartCounts) {
    ASSERT_NE(live(), nullptr);
    // Live and sounding are separate: a disabled source on an active object is listed but does not
    // play.
    EXPECT_FALSE(source->is_playing());

    struct Step {
        const char* what;
        std::function<void()> act;
        bool playing;
        // A running total that stopping does not lower, so an output can notice a restart even
        // when the source was playing before and after it.
        std::uint32_t starts;
    };
    const Step steps[] = {
        {"enabled: play_on_enable starts it", [&] { source->set_enabled(true); }, true, 1},
        {"enabled again: no new start", [&] { source->set_enabled(true); }, true, 1},
        {"disabled: stopped", [&] { source->set_enabled(false); }, false, 1},
        {"play while disabled: nothing", [&] { source->play(); }, false, 1},
        {"enabled once more: started again", [&] { source->set_enabled(true); }, true, 2},
        {"play: started from the top", [&] { source->play(); }, true, 3},
        {"stop", [&] { source->stop(); }, false, 3},
        {"object off: stopped, not live", [&] { holder->set_active(false); }, false, 3},
        {"object on: play_on_enable starts it", [&] { holder->set_active(true); }, true, 4},
    };
    // The steps run on one source and depend on their order.
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(source->is_playing(), s.playing) << s.what;
        EXPECT_EQ(source->starts(), s.starts) << s.what;
    }
    // Only the explicit play reached the dump's record: the loop starting by itself is no play.
    auto recent = world.audio_mixer().take_recent();
    // play was called twice, but the call made while disabled left no record.
    ASSERT_EQ(recent.size(), 1u);
    EXPECT_EQ(recent[0].clip, "running");
}

TEST_F(AudioSourceTest, ASourceIsLiveWithANewSerialEachTimeItsObjectComesLive) {
    // The number is copied out because the entry it came from goes away when the object is
    // switched off.
    const std::uint64_t first = live()->serial;
    holder->set_active(false);
    EXPECT_EQ(live(), nullptr);
    holder->set_active(true);
    ASSERT_NE(live(), nullptr);
    EXPECT_NE(live()->serial, first);
    world.destroy(*holder);
    // The list is checked only after a frame has run, to let the destruction take effect.
    world.frame(1.0 / 60);
    EXPECT_TRUE(world.audio_mixer().sources().empty());
}

TEST_F(AudioSourceTest, OneShotsAreKeptForAnOutputOnlyOnceItListens) {
    source->set_enabled(true);
    source->volume = 0.5f;
    source->play_one_shot(&shot_clip, 0.8f);
    // A shot played before listen is dropped and not queued, so the later take holds only the
    // second one.
    EXPECT_TRUE(world.audio_mixer().take_one_shots().empty());
    world.audio_mixer().listen();
    source->play_one_shot(&shot_clip, 0.8f);
    source->set_enabled(false);
    source->play_one_shot(&shot_clip, 1);  // a disabled source plays nothing
    auto shots = world.audio_mixer().take_one_shots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip, "coin");
    // The source's volume times the shot's own: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(shots[0].volume, 0.4f);
    EXPECT_EQ(world.audio_mixer().take_recent().size(), 2u);  // the dump saw both plays
}

}  // namespace
