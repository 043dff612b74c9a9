// The store's promises, run alike on SQLite and on the test run's PostgreSQL cluster.

#include <gtest/gtest.h>

#include "server/migrations.h"
#include "server/serverfixtures.h"

namespace {

using server::Entry;
using server::Submission;
using server::Verdict;
using server_tests::Backend;

// Checks the store through its public interface alone, with the same tests for both back ends.
// SetUp gives each test an empty database and an open store, or skips the test when the back end
// is not installed. Most tests build their ranking with scored(), which takes a new player from
// registration to an accepted submission, so the order of those calls is the order of
// verification. Tests of persistence drop the store and open another on the same URL.
class StoreTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        url_ = server_tests::fresh_database(GetParam(), folder_);
        // An empty URL means there is no back end to run on. Skipping in SetUp also keeps the test
        // body from running with a null store_.
        if (url_.empty()) GTEST_SKIP() << server_tests::PgCluster::why();
        store_ = server::open_store(url_, 2);
    }

    // A player whose verified score is `score`, accepted now.
    void scored(const std::string& player, std::int64_t score) {
        store_->add_player(player, "hash", "name " + player);
        // The submission goes in with id 0 and add_submission returns the id it was given, which
        // accept needs. Claim and verified score are the same here.
        store_->accept(store_->add_submission({0, player, score, "b", "r"}), score);
    }

    static std::vector<std::pair<std::int64_t, std::string>> ranks(const std::vector<Entry>& entries) {
        std::vector<std::pair<std::int64_t, std::string>> out;
        for (const auto& e : entries) out.emplace_back(e.rank, e.player);
        return out;
    }

    // Declared before the store so that it is destroyed after it: the SQLite file is closed before
    // its folder is deleted.
    server_tests::Folder folder_;
    std::string url_;
    std::unique_ptr<server::Store> store_;
};

TEST_P(StoreTest, MigrationsApplyOnceAndReopeningKeepsTheData) {
    // The count for the SQLite dialect serves as the expected version on both back ends, so the
    // two dialects must have equally many steps.
    const int steps = static_cast<int>(server::migrations(server::Dialect::Sqlite).size());
    EXPECT_EQ(store_->schema_version(), steps);
    scored("a", 50);
    // Closes the first store before the second opens, so what is read back can only have come from
    // the database.
    store_.reset();
    auto again = server::open_store(url_, 1);
    EXPECT_EQ(again->schema_version(), steps);
    ASSERT_EQ(again->top(5).size(), 1u);
    EXPECT_EQ(again->top(5)[0].score, 50);
}

TEST_P(StoreTest, RankIsByScoreThenByEarlierVerification) {
    scored("late", 100);  // verified first among the hundreds
    scored("low", 10);
    scored("high", 300);
    scored("tie", 100);
    // Equal scores do not share a rank: the two hundreds take 2 and 3, in the order they were
    // verified.
    EXPECT_EQ(ranks(store_->top(10)), (std::vector<std::pair<std::int64_t, std::string>>{
                                          {1, "high"}, {2, "late"}, {3, "tie"}, {4, "low"}}));
    EXPECT_EQ(ranks(store_->top(2)).size(), 2u);
    EXPECT_EQ(store_->top(1)[0].name, "name high");
}

TEST_P(StoreTest, ABestIsReplacedOnlyByAHigherScore) {
    scored("a", 100);
    scored("b", 100);
    // a's lower score must neither lower it nor move it behind b by a later verification.
    store_->accept(store_->add_submission({0, "a", 40, "b", "r"}), 40);
    // An equal score is not a higher one. If it replaced the best, a's 100 would count as verified
    // after b's and a would drop to second.
    store_->accept(store_->add_submission({0, "a", 100, "b", "r"}), 100);
    EXPECT_EQ(ranks(store_->top(5)), (std::vector<std::pair<std::int64_t, std::string>>{{1, "a"}, {2, "b"}}));
    store_->accept(store_->add_submission({0, "b", 101, "b", "r"}), 101);
    EXPECT_EQ(ranks(store_->top(5)), (std::vector<std::pair<std::int64_t, std::string>>{{1, "b"}, {2, "a"}}));
}

TEST_P(StoreTest, AroundGivesTheNeighboursWithTheirRanks) {
    for (int i = 1; i <= 6; ++i) scored("p" + std::to_string(i), i * 10);  // p6 leads
    using Ranks = std::vector<std::pair<std::int64_t, std::string>>;
    // The scores run from 10 to 60, so p3 with 30 is fourth and a reach of 1 covers ranks 3 to 5.
    EXPECT_EQ(ranks(store_->around("p3", 1)), (Ranks{{3, "p4"}, {4, "p3"}, {5, "p2"}}));
    // At either end the window is cut off, not shifted: a reach of 2 around the leader gives three
    // rows, not five.
    EXPECT_EQ(ranks(store_->around("p6", 2)), (Ranks{{1, "p6"}, {2, "p5"}, {3, "p4"}}));
    EXPECT_EQ(ranks(store_->around("p1", 2)), (Ranks{{4, "p3"}, {5, "p2"}, {6, "p1"}}));
    EXPECT_EQ(ranks(store_->around("p2", 0)), (Ranks{{5, "p2"}}));
    store_->add_player("none", "h", "n");
    // A registered player without an accepted score has no rank, and so no neighbours either.
    EXPECT_TRUE(store_->around("none", 2).empty());
}

TEST_P(StoreTest, APostWaitsAcrossAReopenAndGetsOneVerdict) {
    store_->add_player("a", "h", "n");
    const auto kept = store_->add_submission({0, "a", 70, "b", "cmVwbGF5"});
    // Refused from the start, so it must not show up among the pending posts after the reopen,
    // though its reason can still be read.
    const auto refused = store_->add_refused({0, "a", 5, "b", "r"}, "build b has no verifier here");
    store_.reset();
    store_ = server::open_store(url_, 1);
    const auto waiting = store_->pending();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].id, kept);
    EXPECT_EQ(waiting[0].replay, "cmVwbGF5");
    EXPECT_EQ(waiting[0].claim, 70);

    store_->refuse(kept, "disagree");
    store_->accept(kept, 70);  // too late: the first verdict stands
    EXPECT_EQ(store_->submission(kept, "a")->verdict, Verdict::Refused);
    EXPECT_EQ(store_->submission(kept, "a")->reason, "disagree");
    EXPECT_TRUE(store_->top(5).empty());
    EXPECT_EQ(store_->submission(refused, "a")->reason, "build b has no verifier here");
    // A submission is found only together with its own player, so knowing an id is not enough to
    // read another's.
    EXPECT_FALSE(store_->submission(kept, "someone else"));
    EXPECT_TRUE(store_->pending().empty());
}

TEST_P(StoreTest, PlayersNamesAndAchievements) {
    EXPECT_TRUE(store_->add_player("a", "hash-a", "Ann"));
    // A second registration under a taken id reports false and changes nothing: the hash read next
    // is still the first one.
    EXPECT_FALSE(store_->add_player("a", "other", "Bob"));
    EXPECT_EQ(store_->secret_hash("a"), "hash-a");
    EXPECT_FALSE(store_->secret_hash("b"));
    // Values that would break a query built from text go through as data.
    store_->set_name("a", "Ann'); DROP TABLE players;--");
    scored("z", 1);
    // z holds 1, so a's 2 puts a on top and the name can be read back from the first row.
    store_->accept(store_->add_submission({0, "a", 2, "b", "r"}), 2);
    EXPECT_EQ(store_->top(1)[0].name, "Ann'); DROP TABLE players;--");

    store_->set_achievement("a", {"coins", 12.5, 125});
    // The same id again overwrites the earlier progress, so two rows remain from three calls, with
    // coins at 200 steps.
    store_->set_achievement("a", {"coins", 20, 200});
    store_->set_achievement("a", {"first", 100, 0});
    const auto got = store_->achievements("a");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, "coins");
    EXPECT_EQ(got[0].steps, 200);
    EXPECT_DOUBLE_EQ(got[0].percent, 20);
    EXPECT_DOUBLE_EQ(got[1].percent, 100);
    EXPECT_TRUE(store_->achievements("z").empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return server_tests::backend_name(info.param); });

}  // namespace
