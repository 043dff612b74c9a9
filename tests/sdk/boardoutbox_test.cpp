// The shared board's records, as both clients (native and page) keep them: which bests wait, in
// what order they go and when they are tried again, and that the files and storage items of
// earlier launches still read.

#include "sdk/boardoutbox.h"

#include <gtest/gtest.h>

#include <vector>

#include "sdk/boardrecords.h"

namespace {

using sdk::BoardOutbox;

// Drains what is ready at one fixed clock time, in the order the outbox hands it over. Each score
// is reported delivered before the next take, because only one may be on its way: a second take
// without that would return nothing and end the loop early. Bests without a replay, or held back
// by a retry pause, stay behind.
std::vector<std::int64_t> scores_sent(BoardOutbox& o, double now_ms) {
    std::vector<std::int64_t> sent;
    while (const auto w = o.take_next(now_ms)) {
        sent.push_back(w->score);
        o.delivered(w->score);
    }
    return sent;
}

// Gives each waiting best that lacks a replay a made-up one naming its score. Entries that already
// have one are not asked about again.
void attach_all(BoardOutbox& o) {
    o.attach([](const BoardOutbox::Waiting& w) { return "replay-of-" + std::to_string(w.score); });
}

TEST(BoardOutbox, QueuesOnlyBetterBestsAndDropsOnesThatCanNoLongerGetTheirReplay) {
    BoardOutbox o(true);
    EXPECT_TRUE(o.post(500, 1));
    EXPECT_FALSE(o.post(500, 2)) << "no better than one waiting";
    EXPECT_FALSE(o.post(300, 2));
    EXPECT_TRUE(o.post(700, 3));
    EXPECT_EQ(o.size(), 1u) << "500 had no replay yet, and best.hsr is now 700's";
    attach_all(o);
    EXPECT_TRUE(o.post(900, 4));
    EXPECT_EQ(o.size(), 2u) << "700 has its replay and still goes";
    // This take puts 700 on its way, so it has to be reported delivered before the outbox can
    // offer anything else.
    EXPECT_FALSE(o.take_next(0)->replay.empty());
    o.delivered(700);
    EXPECT_EQ(o.take_next(0), std::nullopt) << "900 waits for its replay";
    attach_all(o);
    EXPECT_EQ(scores_sent(o, 0), (std::vector<std::int64_t>{900}));
    EXPECT_FALSE(o.post(900, 5)) << "a best already sent is never sent again";
}

TEST(BoardOutbox, KeepsTheNewestEightWhenTheServerStaysAway) {
    BoardOutbox o(true);
    for (int score = 1; score <= 10; ++score) {
        o.post(score * 100, score);
        // Attaching inside the loop matters: without a replay each best would be displaced by the
        // next post, and the limit of eight would never be reached. With it, ten posts push out
        // 100 and 200.
        attach_all(o);
    }
    EXPECT_EQ(scores_sent(o, 0), (std::vector<std::int64_t>{300, 400, 500, 600, 700, 800, 900, 1000}));
}

TEST(BoardOutbox, OneAtATimeWithAPauseThatDoublesUpToFiveMinutesAndResetsOnDelivery) {
    BoardOutbox o(true);
    o.post(100, 0);
    attach_all(o);
    ASSERT_TRUE(o.take_next(0));
    EXPECT_EQ(o.take_next(0), std::nullopt) << "one on its way at a time";
    double now = 0;
    std::vector<double> pauses;
    for (int i = 0; i < 11; ++i) {
        o.failed(now);
        // Finds the pause by asking every 500 ms until the same best is offered again. The
        // expected pauses are all multiples of 500, so the step loses nothing. The take that ends
        // the search also puts the best back on its way, ready for the next failure.
        double due = now;
        while (!o.take_next(due)) due += 500;
        pauses.push_back(due - now);
        now = due;
    }
    // Nine pauses double from 1000 to 256000; the next would be 512000 and is held at 300000 ms.
    EXPECT_EQ(pauses, (std::vector<double>{1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000, 256000,
                                           300000, 300000}));
    o.delivered(100);
    o.post(200, 0);
    attach_all(o);
    ASSERT_TRUE(o.take_next(now));
    o.failed(now);
    // A refused take changes nothing, so the same best can still go 1 ms later, when the
    // first-step pause of 1000 ms is over.
    EXPECT_FALSE(o.take_next(now + 999));
    EXPECT_TRUE(o.take_next(now + 1000));
}

// What the native client wrote to leaderboard-outbox.json, and the page to its storage item,
// before these records were shared.
constexpr const char* kNativeFile =
    R"({"sent_best":400,"waiting":[{"posted_at":1766700000,"replay":"SFNS","score":650},)"
    R"({"posted_at":1766700100,"replay":"","score":800}]})";
// The same queue without the entry whose replay is empty and without posted_at. Both texts are
// compared character for character, so key order and spacing count.
constexpr const char* kPageItem = R"({"sent_best":400,"waiting":[{"replay":"SFNS","score":650}]})";

TEST(BoardOutbox, ReadsAndWritesTheFormatsOfEarlierLaunches) {
    BoardOutbox native(true);
    ASSERT_TRUE(native.read(kNativeFile));
    EXPECT_EQ(native.size(), 2u);
    EXPECT_EQ(native.write(), kNativeFile);
    int asked = 0;
    // Only 800 is asked about, since 650 came with its replay. Returning no value leaves 800
    // waiting for a later attach.
    native.attach([&](const BoardOutbox::Waiting& w) {
        ++asked;
        EXPECT_EQ(w.mark, 1766700100) << "the post's time comes back with it";
        return std::optional<std::string>();
    });
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(native.post(400, 0)) << "what was sent stays sent";

    // The page keeps only bests with their replay, without the mark.
    BoardOutbox page(false);
    ASSERT_TRUE(page.read(kNativeFile));
    EXPECT_EQ(page.size(), 1u);
    EXPECT_EQ(page.write(), kPageItem);
    // The new best is accepted, but until it has a replay the written text stays as it was.
    EXPECT_TRUE(page.post(900, 7));
    EXPECT_EQ(page.write(), kPageItem);
}

TEST(BoardOutbox, DamagedTextIsRefusedOrReadForWhatItHolds) {
    // The last two are valid JSON but not objects, and are refused just like broken text.
    for (const char* damaged : {"", "{", "[1,2]", "null"}) {
        BoardOutbox o(true);
        o.post(100, 0);
        EXPECT_FALSE(o.read(damaged)) << damaged;
        EXPECT_EQ(o.size(), 1u) << "nothing is taken from " << damaged;
    }
    BoardOutbox o(true);
    ASSERT_TRUE(
        o.read(R"({"sent_best":"x","waiting":[7,{"score":"9","replay":5},{"score":300,"replay":"QQ=="}]})"));
    // Two of the three elements are kept, but only 300 has a replay given as text, so it alone can
    // go. The unreadable sent_best does not hold it back.
    EXPECT_EQ(o.size(), 2u);
    EXPECT_EQ(scores_sent(o, 0), (std::vector<std::int64_t>{300}));
}

TEST(BoardRecords, APostsAnswerSaysWhetherItIsDeliveredTriedAgainOrNeedsANewAccount) {
    using sdk::board::PostOutcome;
    // Refusals such as 400 and 422 count as delivered, so that a record the server has turned down
    // is not sent again and again. Only 401 leads to Forget.
    const std::pair<int, PostOutcome> cases[] = {
        {202, PostOutcome::Delivered}, {422, PostOutcome::Delivered}, {400, PostOutcome::Delivered},
        {0, PostOutcome::Retry},       {429, PostOutcome::Retry},     {500, PostOutcome::Retry},
        {503, PostOutcome::Retry},     {401, PostOutcome::Forget},
    };
    for (const auto& [status, outcome] : cases)
        EXPECT_EQ(sdk::board::post_outcome(status), outcome) << status;
}

TEST(BoardRecords, TheServersListBecomesTheScreensViewAndIsKeptForALaterLaunch) {
    // The third argument is the player's own id, matched against each entry's player to set the
    // you flag. The stray string in the list is skipped without losing the rows around it.
    const auto v = sdk::board::view_from_answers(
        R"({"entries":[{"rank":1,"name":"Dun Comet","score":900,"player":"aa"},)"
        R"({"rank":2,"name":"Me","score":700,"player":"bb"},"junk"]})",
        R"({"rank":2,"entries":[]})", "bb");
    ASSERT_TRUE(v);
    ASSERT_EQ(v->rows.size(), 2u);
    EXPECT_FALSE(v->rows[0].you);
    EXPECT_TRUE(v->rows[1].you);
    EXPECT_EQ(v->rank, 2);
    EXPECT_FALSE(v->offline);

    // The file the native client wrote before (the page's item is the same text).
    const std::string kept = R"({"rank":2,"rows":[{"name":"Dun Comet","rank":1,"score":900,"you":false},)"
                             R"({"name":"Me","rank":2,"score":700,"you":true}]})";
    // The kept text stores the you flag instead of player ids, so reading it back needs no
    // account.
    EXPECT_EQ(sdk::board::last_list_text(*v), kept);
    const auto again = sdk::board::read_last_list(kept);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->fetched);
    EXPECT_EQ(again->rows[1].name, "Me");
    EXPECT_TRUE(again->rows[1].you);

    // A null rank is a valid answer: the view exists, with no rows and no rank.
    const auto unranked = sdk::board::view_from_answers(R"({"entries":[]})", R"({"rank":null})", "bb");
    ASSERT_TRUE(unranked);
    EXPECT_FALSE(unranked->rank);
    EXPECT_FALSE(sdk::board::view_from_answers("<html>", "{}", "bb"));
    EXPECT_FALSE(sdk::board::read_last_list("[]"));
}

TEST(BoardRecords, TheAccountReadsWithOrWithoutItsLineEnd) {
    for (const char* text : {"aa:bb\n", "aa:bb", "aa:bb\r\n"}) {
        const auto a = sdk::board::read_account(text);
        ASSERT_TRUE(a) << text;
        EXPECT_EQ(sdk::board::account_text(*a), "aa:bb") << text;
    }
    EXPECT_FALSE(sdk::board::read_account("no colon"));
    // Registration needs both status 201 and a body with player and secret; each of these two
    // lines lacks one of them.
    EXPECT_FALSE(sdk::board::registered(201, R"({"player":"aa"})"));
    EXPECT_FALSE(sdk::board::registered(429, R"({"player":"aa","secret":"bb"})"));
    EXPECT_EQ(sdk::board::bearer(*sdk::board::registered(201, R"({"player":"aa","secret":"bb"})")),
              "Bearer aa:bb");
}

}  // namespace
