// The SDK stand-ins' own promises: answers come on the frame and thread they are due on, the log
// takes lines from worker threads, and the consent answer file survives damage.

#include "sdk/standins.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "engine/facilities.h"
#include "sdk/consentsdk.h"
#include "sdk/dispatch.h"
#include "sdk/overlay.h"
#include "support/gamerun.h"

namespace {

TEST(Dispatch, MainThreadWorkRunsAtTheStartOfItsFrameAndWorkerWorkBetweenFrames) {
    sdk::Dispatch d;
    std::vector<std::string> order;
    std::thread::id worker;
    d.after(2, sdk::Thread::Main, [&] { order.push_back("main"); });
    d.after(1, sdk::Thread::Worker, [&] {
        worker = std::this_thread::get_id();
        order.push_back("worker");
    });
    d.begin_frame();  // frame 1
    EXPECT_TRUE(order.empty());
    d.end_frame();    // the worker starts
    d.begin_frame();  // frame 2: joined first, then the main-thread work
    EXPECT_EQ(order, (std::vector<std::string>{"worker", "main"}));
    EXPECT_NE(worker, std::this_thread::get_id());
    d.after(0, sdk::Thread::Main, [&] { order.push_back("late"); });
    d.shutdown();
    d.begin_frame();
    EXPECT_EQ(order.size(), 2u) << "nothing runs after shutdown";
}

TEST(LogSink, TakesLinesFromManyThreadsAtOnce) {
    engine::LogSink log(nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log] {
            for (int i = 0; i < 500; ++i) log.error("from a worker");
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(log.take_recent().size(), 2000u);
}

TEST(ConsentAnswer, IsWrittenWholeAndReadBack) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "sub" / "consent";
    EXPECT_EQ(sdk::ConsentSdk::read_answer(file), std::nullopt);
    ASSERT_TRUE(sdk::ConsentSdk::write_answer(file));
    EXPECT_EQ(sdk::ConsentSdk::read_answer(file), platform::ConsentStatus::Obtained);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
    for (const char* damaged : {"", "obtained", "obtained\nmore\n", "\xff\xfe"}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
        EXPECT_EQ(sdk::ConsentSdk::read_answer(file), platform::ConsentStatus::Unknown) << damaged;
    }
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);  // a folder where the file should be
    EXPECT_EQ(sdk::ConsentSdk::read_answer(file), platform::ConsentStatus::Unknown);
    EXPECT_FALSE(sdk::ConsentSdk::write_answer(file));
}

}  // namespace

namespace {

// Frames of the stand-ins alone, 60 a second, suspended ones while an advert is up, as a world runs them.
void frames(sdk::StandIns& s, int n) {
    for (int i = 0; i < n; ++i) {
        if (s.suspend_app())
            s.begin_suspended_frame(1.0 / 60);
        else
            s.begin_frame();
        s.end_frame();
    }
}

std::shared_ptr<platform::RewardedAd> loaded_rewarded(sdk::StandIns& s) {
    std::shared_ptr<platform::RewardedAd> ad;
    s.ads.set_raise_ad_events_on_main_thread(true);
    s.ads.load_rewarded(
        "ca-app-pub-3940256099942544/5224354917", {},
        [&](std::shared_ptr<platform::RewardedAd> a, std::optional<platform::AdError>) { ad = a; });
    frames(s, sdk::MobileAds::kLoadFrames + 1);
    return ad;
}

const sdk::OverlayItem* button(const sdk::Overlay& o, const std::string& text) {
    for (const auto& i : o.items)
        if (i.press && i.text == text) return &i;
    return nullptr;
}

TEST(MobileAds, AdEventsComeFromAWorkerThreadUnlessTheMainThreadSwitchIsOn) {
    for (bool main_thread : {false, true}) {
        sdk::StandIns s({});
        s.ads.set_raise_ad_events_on_main_thread(main_thread);
        std::thread::id from;
        s.ads.load_interstitial("ca-app-pub-3940256099942544/1033173712", {},
                                [&](std::shared_ptr<platform::InterstitialAd>,
                                    std::optional<platform::AdError>) { from = std::this_thread::get_id(); });
        frames(s, sdk::MobileAds::kLoadFrames + 2);
        EXPECT_EQ(from == std::this_thread::get_id(), main_thread);
        EXPECT_NE(from, std::thread::id{}) << "joined before the next frame, so it has run";
    }
}

TEST(MobileAds, UnitIdsTheNetworkDoesNotKnowFailWithAnError) {
    sdk::StandIns s({});
    s.ads.set_raise_ad_events_on_main_thread(true);
    std::vector<std::string> errors;
    for (const char* id : {"", "ca-app-pub-3940256099942544/5224354917", "ca-app-pub-1234/5678"})
        s.ads.load_interstitial(
            id, {}, [&](std::shared_ptr<platform::InterstitialAd> ad, std::optional<platform::AdError> e) {
                EXPECT_FALSE(ad);
                errors.push_back(e ? e->message : "none");
            });
    frames(s, sdk::MobileAds::kLoadFrames + 1);
    EXPECT_EQ(
        errors,
        (std::vector<std::string>{
            "The ad unit id is empty.",
            "The ad unit id ca-app-pub-3940256099942544/5224354917 is for another ad format.",
            "The ad unit id ca-app-pub-1234/5678 is not a test unit, and there is no network to ask."}));
}

TEST(Overlay, AFullScreenAdvertHoldsTheGameBackAndItsCloseButtonPaysOnlyAfterTheVideo) {
    for (int watched_frames : {120, 310}) {
        sdk::StandIns s({});
        auto ad = loaded_rewarded(s);
        ASSERT_TRUE(ad);
        int rewards = 0;
        bool closed = false;
        ad->on_closed.add([&] { closed = true; });
        ad->show([&](const platform::Reward&) { ++rewards; });
        frames(s, watched_frames);
        auto o = sdk::overlay(s);
        EXPECT_TRUE(o.blocks_input);
        EXPECT_TRUE(o.press(5, 5)) << "a press beside its buttons is the advert's too";
        const auto* x = button(o, "X");
        ASSERT_NE(x, nullptr);
        EXPECT_TRUE(o.press(x->rect.x + 1, x->rect.y + 1));
        frames(s, 1);
        EXPECT_TRUE(closed);
        EXPECT_EQ(rewards, watched_frames > 300 ? 1 : 0) << watched_frames;
        EXPECT_FALSE(sdk::overlay(s).blocks_input);
    }
}

TEST(Overlay, TheConsentFormIsADialogWhoseButtonsAnswerOrDismissIt) {
    sdk::StandIns s({{}, true});
    std::shared_ptr<platform::ConsentForm> form;
    int dismissed = 0;
    s.consent.request_consent_info_update({}, [](std::optional<platform::FormError>) {});
    frames(s, sdk::ConsentSdk::kAnswerFrames + 1);
    s.consent.load_form(
        [&](std::shared_ptr<platform::ConsentForm> f, std::optional<platform::FormError>) { form = f; });
    frames(s, sdk::ConsentSdk::kAnswerFrames + 1);
    ASSERT_TRUE(form);
    form->show([&](std::optional<platform::FormError>) { ++dismissed; });
    auto o = sdk::overlay(s);
    EXPECT_TRUE(o.blocks_input);
    const auto* x = button(o, "X");
    ASSERT_NE(x, nullptr);
    o.press(x->rect.x + 1, x->rect.y + 1);
    frames(s, 1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(s.consent.consent_status(), platform::ConsentStatus::Required);
    form->show([&](std::optional<platform::FormError>) { ++dismissed; });
    o = sdk::overlay(s);
    const auto* yes = button(o, "Consent");
    ASSERT_NE(yes, nullptr);
    o.press(yes->rect.x + 1, yes->rect.y + 1);
    frames(s, 1);
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(s.consent.consent_status(), platform::ConsentStatus::Obtained);
    EXPECT_TRUE(sdk::overlay(s).items.empty());
}

}  // namespace
