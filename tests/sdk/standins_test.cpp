// The SDK stand-ins' own promises: answers come on the frame and thread they are due on, the log
// takes lines from worker threads, and the consent answer file survives damage and whatever else
// is put at its name.

#include "sdk/standins.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/facilities.h"
#include "render/canvas.h"
#include "sdk/consentsdk.h"
#include "sdk/dispatch.h"
#include "sdk/overlay.h"
#include "support/gamerun.h"

namespace {

TEST(Dispatch, MainThreadWorkRunsAtTheStartOfItsFrameAndWorkerWorkBetweenFrames) {
    sdk::Dispatch d;
    std::vector<std::string> order;
    std::thread::id worker;
    // Queued first but due in frame 2, while the worker's job is due in frame 1, so the order of
    // the results comes from the due frames and not from the order of the calls.
    d.after(2, sdk::Thread::Main, [&] { order.push_back("main"); });
    d.after(1, sdk::Thread::Worker, [&] {
        worker = std::this_thread::get_id();
        // Both jobs append to the same vector without a lock. That works because the worker is
        // joined at the start of frame 2, before the main-thread job runs and before the test
        // looks again.
        order.push_back("worker");
    });
    d.begin_frame();  // frame 1
    EXPECT_TRUE(order.empty());
    d.end_frame();    // the worker starts
    d.begin_frame();  // frame 2: joined first, then the main-thread work
    EXPECT_EQ(order, (std::vector<std::string>{"worker", "main"}));
    EXPECT_NE(worker, std::this_thread::get_id());
    // With a delay of 0 this would be due in the next frame; shutdown drops it, so the count stays
    // at 2.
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
    // The threads use the log by reference, so all of them must finish before it is read and
    // before it goes out of scope. Four threads of 500 lines make 2000; a lost line would show in
    // the count.
    for (auto& t : threads) t.join();
    EXPECT_EQ(log.take_recent().size(), 2000u);
}

TEST(ConsentAnswer, IsWrittenWholeAndReadBack) {
    testing_support::TempDir dir;
    // The test does not create the folder "sub", so writing the answer has to make it.
    const auto file = dir.path() / "sub" / "consent";
    const auto none = sdk::ConsentSdk::read_answer(file);
    EXPECT_FALSE(none.obtained);
    EXPECT_EQ(none.damage, "") << "no file is no damage";
    std::string problem;
    ASSERT_TRUE(sdk::ConsentSdk::write_answer(file, problem)) << problem;
    EXPECT_TRUE(sdk::ConsentSdk::read_answer(file).obtained);
    // The answer is first written under the spare name and then renamed, so nothing may be left
    // there after a success.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
}

// Whatever stands at the answer's name: read without waiting, following or swallowing it.
TEST(ConsentAnswer, AnythingButASmallRegularFileHoldingTheAnswerIsNoAnswer) {
    namespace fs = std::filesystem;
    // Each row puts something at the answer's name; the folder is passed too, for rows that need a
    // second file beside it. The damage text is matched as a fragment, so "it is larger than"
    // leaves the limit itself open.
    struct Case {
        const char* what;
        std::function<void(const fs::path& file, const fs::path& dir)> make;
        const char* damage;
    };
    const auto write = [](const fs::path& f, const std::string& text) {
        std::ofstream(f, std::ios::binary | std::ios::trunc) << text;
    };
    // Only the exact text "obtained" with its newline counts: without the newline it is cut short,
    // and with more after it, it is refused as well. A reader that simply opened the file would
    // wait on the FIFO for a writer and read /dev/zero without end. The last row's link leads to a
    // valid answer, so it is refused for being a link.
    const Case cases[] = {
        {"empty", [&](auto& f, auto&) { write(f, ""); }, "it is empty"},
        {"cut short", [&](auto& f, auto&) { write(f, "obtained"); }, "it is not an answer"},
        {"more after it", [&](auto& f, auto&) { write(f, "obtained\nmore\n"); }, "it is not an answer"},
        {"garbage", [&](auto& f, auto&) { write(f, "\xff\xfe"); }, "it is not an answer"},
        {"huge",
         [&](auto& f, auto&) {
             write(f, "obtained\n");
             // 200 << 20 is 209715200 bytes, the added ones being zeros. The file still begins
             // with a valid answer, so looking at its first bytes alone would not be enough.
             fs::resize_file(f, 200 << 20);
         },
         "it is larger than"},
        {"a folder", [](auto& f, auto&) { fs::create_directory(f); }, "it is a folder"},
        {"a FIFO", [](auto& f, auto&) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }, "it is not a regular file"},
        {"a link to /dev/zero", [](auto& f, auto&) { fs::create_symlink("/dev/zero", f); },
         "it is a symbolic link"},
        {"a link to an answer",
         [&](auto& f, auto& d) {
             write(d / "elsewhere", "obtained\n");
             fs::create_symlink(d / "elsewhere", f);
         },
         "it is a symbolic link"},
    };
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        const auto file = dir.path() / "consent";
        c.make(file, dir.path());
        const auto kept = sdk::ConsentSdk::read_answer(file);
        EXPECT_FALSE(kept.obtained) << c.what;
        EXPECT_THAT(kept.damage, testing::HasSubstr(c.damage)) << c.what;
    }
}

// The spare copy is written only into a regular file of its own; the answer's own name may hold
// a link, which the rename replaces rather than writes through.
TEST(ConsentAnswer, IsWrittenNeitherThroughALinkNorIntoAFifoNorOverAFolder) {
    namespace fs = std::filesystem;
    // The second path is an unrelated file that the links point at; its text must be the same
    // after each attempt.
    struct Case {
        const char* what;
        std::function<void(const fs::path& file, const fs::path& other)> make;
        const char* problem;  // "" when the answer is written
    };
    // Four rows put something at the spare copy's name and the last two at the answer's own. The
    // hard link is a regular file by type, yet writing into it would change the player's notes,
    // since both names share one file.
    const Case cases[] = {
        {"spare copy links elsewhere", [](auto& f, auto& o) { fs::create_symlink(o, f.string() + ".new"); },
         "it is a symbolic link"},
        {"spare copy links to a missing file",
         [](auto& f, auto& o) { fs::create_symlink(o.string() + "-missing", f.string() + ".new"); },
         "it is a symbolic link"},
        {"spare copy is a hard link", [](auto& f, auto& o) { fs::create_hard_link(o, f.string() + ".new"); },
         "another name"},
        {"spare copy is a FIFO",
         [](auto& f, auto&) { ASSERT_EQ(mkfifo((f.string() + ".new").c_str(), 0644), 0); },
         "it is not a regular file"},
        {"answer is a folder", [](auto& f, auto&) { fs::create_directories(f / "inside"); },
         "it is a folder"},
        {"answer links elsewhere", [](auto& f, auto& o) { fs::create_symlink(o, f); }, ""},
    };
    for (const auto& c : cases) {
        testing_support::TempDir dir;
        const auto file = dir.path() / "consent";
        const auto other = dir.path() / "notes.txt";
        std::ofstream(other) << "the player's own notes\n";
        c.make(file, other);
        // Asked without following links, because a plain status would describe the link's target.
        // For the rows that touch only the answer's own name there is nothing here yet.
        const auto before = fs::symlink_status(file.string() + ".new").type();
        std::string problem;
        // The first character of an empty text is the terminating zero, so success is expected
        // exactly for the row without a problem.
        EXPECT_EQ(sdk::ConsentSdk::write_answer(file, problem), !*c.problem) << c.what;
        EXPECT_THAT(problem, testing::HasSubstr(c.problem)) << c.what;
        std::stringstream kept;
        // The notes are read back to show that nothing was written through a link.
        kept << std::ifstream(other).rdbuf();
        EXPECT_EQ(kept.str(), "the player's own notes\n") << c.what;
        if (*c.problem) {
            EXPECT_FALSE(sdk::ConsentSdk::read_answer(file).obtained) << c.what;
            // A refused write must not clear away what it found at the spare name, since that is
            // not its own file.
            if (before != fs::file_type::not_found) {
                EXPECT_EQ(fs::symlink_status(file.string() + ".new").type(), before)
                    << c.what << ": left as it was";
            }
        } else {
            EXPECT_TRUE(sdk::ConsentSdk::read_answer(file).obtained) << c.what;
            // The link itself was replaced by a regular file; together with the unchanged notes
            // this shows that the rename did not write to the link's target.
            EXPECT_FALSE(fs::is_symlink(file)) << c.what;
        }
    }
}

}  // namespace

namespace {

// Frames of the stand-ins alone, 60 a second, suspended ones while an advert is up, as a world runs them.
void frames(sdk::StandIns& s, int n) {
    for (int i = 0; i < n; ++i) {
        // Asked anew for each frame, because an advert can close in the middle of a run. The
        // suspended frame is given the time that passed, so the advert's clock goes on while the
        // game is held back.
        if (s.suspend_app())
            s.begin_suspended_frame(1.0 / 60);
        else
            s.begin_frame();
        s.end_frame();
    }
}

std::shared_ptr<platform::RewardedAd> loaded_rewarded(sdk::StandIns& s) {
    std::shared_ptr<platform::RewardedAd> ad;
    // Puts the load callback on the main thread, so it runs inside the frames below. It writes to
    // a local, which is why those frames must pass before the function returns; a failed load
    // returns null, and the callers assert on that.
    s.ads.set_raise_ad_events_on_main_thread(true);
    s.ads.load_rewarded(
        "ca-app-pub-3940256099942544/5224354917", {},
        [&](std::shared_ptr<platform::RewardedAd> a, std::optional<platform::AdError>) { ad = a; });
    frames(s, sdk::MobileAds::kLoadFrames + 1);
    return ad;
}

// The consent form of a region that asks for it, loaded (not yet shown).
std::shared_ptr<platform::ConsentForm> loaded_consent_form(sdk::StandIns& s) {
    std::shared_ptr<platform::ConsentForm> form;
    // The update is requested and given its frames before the form is loaded, and the form then
    // gets a wait of its own. Its callback also writes to a local, so it must have run by the
    // return.
    s.consent.request_consent_info_update({}, [](std::optional<platform::FormError>) {});
    frames(s, sdk::ConsentSdk::kAnswerFrames + 1);
    s.consent.load_form(
        [&](std::shared_ptr<platform::ConsentForm> f, std::optional<platform::FormError>) { form = f; });
    frames(s, sdk::ConsentSdk::kAnswerFrames + 1);
    return form;
}

// Finds a pressable item by its exact text, or returns null. The pointer leads into the overlay's
// own list, so the overlay must outlive it and must not be reassigned while it is in use.
const sdk::OverlayItem* button(const sdk::Overlay& o, const std::string& text) {
    for (const auto& i : o.items)
        if (i.press && i.text == text) return &i;
    return nullptr;
}

TEST(MobileAds, AdEventsComeFromAWorkerThreadUnlessTheMainThreadSwitchIsOn) {
    for (bool main_thread : {false, true}) {
        sdk::StandIns s({});
        s.ads.set_raise_ad_events_on_main_thread(main_thread);
        // A default thread id belongs to no thread, so the last check in the loop can tell a
        // callback that did not run from one that did.
        std::thread::id from;
        s.ads.load_interstitial("ca-app-pub-3940256099942544/1033173712", {},
                                [&](std::shared_ptr<platform::InterstitialAd>,
                                    std::optional<platform::AdError>) { from = std::this_thread::get_id(); });
        // One frame more than the other helpers use, because worker jobs start at the end of a
        // frame and are joined at the beginning of the next.
        frames(s, sdk::MobileAds::kLoadFrames + 2);
        EXPECT_EQ(from == std::this_thread::get_id(), main_thread);
        EXPECT_NE(from, std::thread::id{}) << "joined before the next frame, so it has run";
    }
}

TEST(MobileAds, UnitIdsTheNetworkDoesNotKnowFailWithAnError) {
    sdk::StandIns s({});
    s.ads.set_raise_ad_events_on_main_thread(true);
    std::vector<std::string> errors;
    // An empty id, one that is known but belongs to rewarded adverts, and one that is not known at
    // all. The whole list is compared afterwards, so each callback must run once and in the order
    // of the requests.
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
    // At 60 frames a second, 120 frames are 2 seconds and 310 a little over 5. The reward is
    // expected only for the run past 300 frames, but the close button has to work in both.
    for (int watched_frames : {120, 310}) {
        sdk::StandIns s({});
        auto ad = loaded_rewarded(s);
        ASSERT_TRUE(ad);
        int rewards = 0;
        bool closed = false;
        ad->on_closed.add([&] { closed = true; });
        ad->show([&](const platform::Reward&) { ++rewards; });
        frames(s, watched_frames);
        // The overlay is a snapshot of what is shown now, so after the advert closes it has to be
        // asked for again.
        auto o = sdk::overlay(s);
        EXPECT_TRUE(o.blocks_input);
        EXPECT_TRUE(o.press(5, 5)) << "a press beside its buttons is the advert's too";
        const auto* x = button(o, "X");
        ASSERT_NE(x, nullptr);
        // One unit in from the corner lies inside the button. The press takes effect in the frame
        // that follows.
        EXPECT_TRUE(o.press(x->rect.x + 1, x->rect.y + 1));
        frames(s, 1);
        EXPECT_TRUE(closed);
        EXPECT_EQ(rewards, watched_frames > 300 ? 1 : 0) << watched_frames;
        EXPECT_FALSE(sdk::overlay(s).blocks_input);
    }
}

TEST(Overlay, TheConsentFormIsADialogWhoseButtonsAnswerOrDismissIt) {
    sdk::StandIns s({{}, true});
    int dismissed = 0;
    const auto form = loaded_consent_form(s);
    ASSERT_TRUE(form);
    form->show([&](std::optional<platform::FormError>) { ++dismissed; });
    auto o = sdk::overlay(s);
    EXPECT_TRUE(o.blocks_input);
    const auto* x = button(o, "X");
    ASSERT_NE(x, nullptr);
    o.press(x->rect.x + 1, x->rect.y + 1);
    frames(s, 1);
    EXPECT_EQ(dismissed, 1);
    // The X ends the dialog and runs its callback but gives no answer, so consent is still
    // required and the same form can be shown again.
    EXPECT_EQ(s.consent.consent_status(), platform::ConsentStatus::Required);
    form->show([&](std::optional<platform::FormError>) { ++dismissed; });
    o = sdk::overlay(s);
    // Looked up again in the new overlay, because the assignment has replaced the list that the
    // first pointer led into.
    const auto* yes = button(o, "Consent");
    ASSERT_NE(yes, nullptr);
    o.press(yes->rect.x + 1, yes->rect.y + 1);
    frames(s, 1);
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(s.consent.consent_status(), platform::ConsentStatus::Obtained);
    EXPECT_TRUE(sdk::overlay(s).items.empty());
}

// On a 19.5:9 phone the full-screen advert and the consent form are one card each, whole in the
// middle: every piece on its card (the progress fill on its track, the X in its corner), every
// button a thumb's size.
TEST(Overlay, OnAPhoneEachCardIsWholeAndItsButtonsAreThumbSized) {
    // 844 by 390 is a ratio of about 2.16, which is the 19.5:9 screen.
    const render::CanvasLayout phone(844, 390);
    auto check = [&](const sdk::Overlay& o, const char* what) {
        // The second item is taken as the card and the ones from the third on are checked against
        // it, so fewer than three would leave nothing to check.
        ASSERT_GE(o.items.size(), 3u) << what;
        // Each rectangle is first kept to its anchor and then placed on the screen, the same way
        // for the card and its pieces, so the comparison is made in screen units.
        const render::ScreenRect card = phone.place(phone.kept_to(o.items[1].rect, o.items[1].keep_to));
        for (std::size_t i = 2; i < o.items.size(); ++i) {
            const auto& it = o.items[i];
            const render::ScreenRect r = phone.place(phone.kept_to(it.rect, it.keep_to));
            EXPECT_TRUE(r.x >= card.x && r.y >= card.y && r.x + r.width <= card.x + card.width &&
                        r.y + r.height <= card.y + card.height)
                << what << ": " << it.text << " " << i;
            // The size rule applies to pressable items only; both sides need at least 44 units on
            // the screen.
            EXPECT_TRUE(!it.press || (r.width >= 44 && r.height >= 44)) << what << ": " << it.text;
        }
    };
    sdk::StandIns ads({});
    auto ad = loaded_rewarded(ads);
    ASSERT_TRUE(ad);
    ad->show([](const platform::Reward&) {});
    // Two seconds into the video, so the progress fill is checked while it is partly drawn.
    frames(ads, 120);
    check(sdk::overlay(ads), "a rewarded advert");

    sdk::StandIns s({{}, true});
    const auto form = loaded_consent_form(s);
    ASSERT_TRUE(form);
    form->show([](std::optional<platform::FormError>) {});
    check(sdk::overlay(s), "the consent form");
}

}  // namespace
