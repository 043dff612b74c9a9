// The /v1 API as an install sees it, on both back ends: each call, the verification of posted
// replays, and the 4xx answer of each kind of bad input.

#include <gtest/gtest.h>

#include "engine/base64.h"
#include "server/displayname.h"
#include "server/secrets.h"
#include "server/serverfixtures.h"

namespace {

using nlohmann::json;
using server_tests::Backend;
using server_tests::Install;
using server_tests::kBuild;
using server_tests::post_score;
using server_tests::replay_bytes;

class ApiTest : public testing::TestWithParam<Backend> {
protected:
    // Called by SetUp with the defaults. A test that wants other limits resets the server and
    // calls this again; the reset comes first so that the old server is gone before the database
    // is made afresh in the same folder.
    void start(server::Api::Limits limits = {},
               std::chrono::milliseconds time_limit = std::chrono::seconds(20)) {
        const auto url = server_tests::fresh_database(GetParam(), folder_);
        // An empty address means this back end cannot be had here, so the test is skipped with the
        // reason instead of failing.
        if (url.empty()) GTEST_SKIP() << server_tests::PgCluster::why();
        server_ = std::make_unique<server_tests::LiveServer>(url, folder_, limits, time_limit);
    }
    void SetUp() override { start(); }

    httplib::Client client() { return server_->client(); }
    // A verified score of `who`.
    void scored(httplib::Client& c, const Install& who, std::int64_t score) {
        // The replay plays to the same score as it states and as is posted, so it passes. 202 only
        // means that the post was taken for checking; the verdict is asked for separately.
        auto [status, body] = post_score(c, who, score, replay_bytes(kBuild, score, score));
        ASSERT_EQ(status, 202) << body.dump();
        ASSERT_EQ(server_tests::verdict(c, who, body["submission"])["status"], "accepted");
    }
    json get(httplib::Client& c, const Install& who, const std::string& path, int expect = 200) {
        auto res = c.Get(path, who.auth());
        EXPECT_TRUE(res);
        // Without a response there is no body to parse, so a broken connection gives back a null
        // value after the failure is recorded.
        if (!res) return {};
        EXPECT_EQ(res->status, expect) << path << " " << res->body;
        return json::parse(res->body);
    }

    // Declared before the server so that it is destroyed after it: the server may use its files
    // until it has stopped.
    server_tests::Folder folder_;
    std::unique_ptr<server_tests::LiveServer> server_;
};

TEST_P(ApiTest, RegistrationGivesASecretTheServerKeepsOnlyAsAHash) {
    auto c = client();
    auto res = c.Post("/v1/players", json{{"name", "Ann"}}.dump(), "application/json");
    ASSERT_EQ(res->status, 201);
    const auto j = json::parse(res->body);
    EXPECT_EQ(j["name"], "Ann");
    const std::string player = j["player"], secret = j["secret"];
    EXPECT_EQ(secret.size(), 64u);
    // The store holds the SHA-256 of the secret, so the answer to the registration is the one
    // place where this test sees the secret in the clear.
    EXPECT_EQ(server_->store().secret_hash(player), server::sha256_hex(secret));

    // A name is not required to register. The new account already lists both achievements, though
    // it has made no progress on either.
    auto unnamed = server_tests::register_install(c);
    EXPECT_NE(unnamed.player, player);
    EXPECT_EQ(get(c, unnamed, "/v1/achievements")["achievements"].size(), 2u);
    // The secret must not appear in a log line either, whichever request wrote it.
    for (const auto& line : server_->log()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// A page served from the server finds it by this, before it has any account.
TEST_P(ApiTest, TheServerNamesItselfAndTheBuildsItVerifiesWithoutAnAccount) {
    auto c = client();
    // Sent without an Authorization header, which the other read calls need.
    auto res = c.Get("/v1");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    const auto j = json::parse(res->body);
    EXPECT_EQ(j["server"], "hoofshot-server");
    EXPECT_EQ(j["builds"], json::array({server_tests::kBuild}));
}

TEST_P(ApiTest, VerifiedScoresMakeTheTopAndEachPlayersRank) {
    auto c = client();
    std::vector<Install> riders;
    for (int i = 0; i < 5; ++i)
        riders.push_back(server_tests::register_install(c, "Rider" + std::to_string(i)));
    // Rider0 gets 100 and each next rider 100 more, so the order of the board is the reverse of
    // the order of registration.
    for (int i = 0; i < 5; ++i) scored(c, riders[i], 100 * (i + 1));  // Rider4 leads

    const auto top = get(c, riders[0], "/v1/leaderboard?n=3")["entries"];
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0]["name"], "Rider4");
    EXPECT_EQ(top[0]["score"], 500);
    EXPECT_EQ(top[2]["rank"], 3);

    // Rider1 has 200 points and three riders above, hence rank 4. One neighbour on each side gives
    // ranks 3 to 5, which are Rider2, Rider1 and Rider0.
    const auto me = get(c, riders[1], "/v1/leaderboard/me?around=1");
    EXPECT_EQ(me["rank"], 4);
    ASSERT_EQ(me["entries"].size(), 3u);
    EXPECT_EQ(me["entries"][0]["name"], "Rider2");
    EXPECT_EQ(me["entries"][2]["name"], "Rider0");

    auto newcomer = server_tests::register_install(c);
    // A player without a score still gets a 200, with a null rank rather than a 0 and no entries.
    const auto none = get(c, newcomer, "/v1/leaderboard/me");
    EXPECT_TRUE(none["rank"].is_null());
    EXPECT_TRUE(none["entries"].empty());

    auto rename = c.Put("/v1/players/me/name", riders[4].auth(), json{{"name", "Dun Comet"}}.dump(),
                        "application/json");
    EXPECT_EQ(rename->status, 200);
    // The new name shows on a score that was verified before the renaming, so no fresh post is
    // needed for it.
    EXPECT_EQ(get(c, riders[0], "/v1/leaderboard?n=1")["entries"][0]["name"], "Dun Comet");
}

TEST_P(ApiTest, OnlyAReplayThatReplaysToThePostedScoreCounts) {
    auto c = client();
    const auto who = server_tests::register_install(c);
    // The two numbers given to the replay are what it plays to and what it states. In the first
    // row these differ, 300 against 900; in the second the replay agrees with itself and the post
    // claims more, so both comparisons are needed to stop a false score.
    struct Case {
        const char* what;
        std::int64_t posted;
        std::string replay;
        const char* reason_starts;
    };
    const Case cases[] = {
        {"edited score in the replay", 900, replay_bytes(kBuild, 300, 900), "disagree score=300/900"},
        {"posted above an honest replay", 900, replay_bytes(kBuild, 300, 300), "claim posted=900"},
        {"saved values out of range", 10, replay_bytes(kBuild, "refuse"), "refused reason=saved-value"},
        {"damaged after the prefix", 10, replay_bytes(kBuild, "??"), "unreadable reason=truncated"},
    };
    for (const auto& k : cases) {
        auto [status, body] = post_score(c, who, k.posted, k.replay);
        // All four are taken at first, since their faults come out only when the replay is
        // checked. The reason is then compared by its beginning.
        ASSERT_EQ(status, 202) << k.what;
        const auto v = server_tests::verdict(c, who, body["submission"]);
        EXPECT_EQ(v["status"], "refused") << k.what;
        EXPECT_EQ(v["reason"].get<std::string>().rfind(k.reason_starts, 0), 0u)
            << k.what << ": " << v["reason"];
    }
    EXPECT_TRUE(get(c, who, "/v1/leaderboard")["entries"].empty());

    // A build the server has no verifier for is refused at once, and the refusal kept.
    auto [status, body] = post_score(c, who, 10, replay_bytes(server_tests::kOtherBuild, 10, 10));
    EXPECT_EQ(status, 422);
    EXPECT_NE(body["error"].get<std::string>().find("no verifier"), std::string::npos);
    // The refusal still carries a submission number, and its verdict can be read afterwards like
    // that of any checked post.
    EXPECT_EQ(server_tests::verdict(c, who, body["submission"])["status"], "refused");

    // Another install may not read this one's submissions.
    const auto other = server_tests::register_install(c);
    get(c, other, "/v1/scores/" + std::to_string(body["submission"].get<std::int64_t>()), 404);
}

TEST_P(ApiTest, AVerifierThatOverrunsItsTimeIsKilledAndTheScoreRefused) {
    server_.reset();
    // 300 milliseconds take the place of the 20 seconds of the default, so the test need not wait
    // long for the limit.
    start({}, std::chrono::milliseconds(300));
    auto c = client();
    const auto who = server_tests::register_install(c);
    // This replay makes the verifier hang, so a verdict can come only from the time limit.
    auto [status, body] = post_score(c, who, 10, replay_bytes(kBuild, "hang"));
    ASSERT_EQ(status, 202);
    const auto v = server_tests::verdict(c, who, body["submission"]);
    EXPECT_EQ(v["reason"], "timeout");
}

TEST_P(ApiTest, AchievementsOnlyGrow) {
    auto c = client();
    const auto who = server_tests::register_install(c);
    // Posts one step of progress and returns both the status and the parsed body, as some checks
    // need one and some the other.
    auto advance = [&](const std::string& id, const json& body) {
        auto res = c.Post("/v1/achievements/" + id, who.auth(), body.dump(), "application/json");
        return std::make_pair(res->status, json::parse(res->body));
    };
    EXPECT_EQ(advance("coins", {{"steps", 600}}).second["steps"], 600);
    // Steps are added to what is stored: 600 and 600 would be 1200, which is held at the total of
    // 1000 and unlocks the achievement.
    const auto [s, capped] = advance("coins", {{"steps", 600}});
    EXPECT_EQ(capped["steps"], 1000);
    EXPECT_EQ(capped["unlocked"], true);
    EXPECT_EQ(advance("first", {{"percent", 60.5}}).second["percent"], 60.5);
    // A percentage replaces the stored one only when it is higher. The lower report is answered
    // with the 60.5 that was kept.
    EXPECT_EQ(advance("first", {{"percent", 20}}).second["percent"], 60.5);
    EXPECT_EQ(advance("nope", {{"percent", 20}}).first, 404);
    EXPECT_EQ(advance("first", {{"steps", 2}}).first, 400);  // not incremental

    const auto list = get(c, who, "/v1/achievements")["achievements"];
    EXPECT_EQ(list[0]["id"], "first");
    // 60.5 percent is progress but not yet an unlock.
    EXPECT_EQ(list[0]["unlocked"], false);
    EXPECT_EQ(list[1]["total_steps"], 1000);
}

TEST_P(ApiTest, EveryBadInputIsA4xxNamingTheFault) {
    // Refused posts spend the install's rate too: room for all of them.
    server_.reset();
    server::Api::Limits limits;
    // The default allowance could run out partway through the table and answer 429 in place of the
    // status a row expects.
    limits.post_burst = 100;
    start(limits);
    auto c = client();
    const auto who = server_tests::register_install(c);
    // A replay that would pass, so that rows about another field have only that one fault.
    const auto good = engine::base64_encode(replay_bytes(kBuild, 5, 5));
    const httplib::Headers none;
    // The header is well formed and names a registered player, so only the secret can be at fault.
    const httplib::Headers wrong = {{"Authorization", "Bearer " + who.player + ":" + std::string(64, '0')}};
    struct Case {
        const char* what;
        const char* method;
        std::string path, body;
        httplib::Headers headers;
        int status;
        const char* error_or_field;  // in "field" when it names one, else inside "error"
    };
    // The rows go from the credentials to the body, its fields, the query values and the size. 1LL
    // << 31 is 2147483648, one more than a signed 32-bit score can hold. The GIF text is proper
    // base64 but holds no replay, so it gets past the decoding. The last body, 2097152 bytes, is
    // not JSON either, yet 413 is expected, so its size has to be judged before its contents.
    const Case cases[] = {
        {"no secret", "GET", "/v1/leaderboard", "", none, 401, "authorization missing"},
        {"wrong secret", "GET", "/v1/leaderboard", "", wrong, 401, "wrong secret"},
        {"malformed JSON", "POST", "/v1/scores", "{\"score\": 5,", who.auth(), 400, "not valid JSON"},
        {"not an object", "POST", "/v1/scores", "[5]", who.auth(), 400, "not a JSON object"},
        {"empty body", "POST", "/v1/scores", "", who.auth(), 400, "empty"},
        {"score as text", "POST", "/v1/scores", json{{"score", "5"}, {"replay", good}}.dump(), who.auth(),
         400, "score"},
        {"score fractional", "POST", "/v1/scores", json{{"score", 5.5}, {"replay", good}}.dump(), who.auth(),
         400, "score"},
        {"score negative", "POST", "/v1/scores", json{{"score", -1}, {"replay", good}}.dump(), who.auth(),
         400, "score"},
        {"score beyond 32 bits", "POST", "/v1/scores", json{{"score", 1LL << 31}, {"replay", good}}.dump(),
         who.auth(), 400, "score"},
        {"replay missing", "POST", "/v1/scores", json{{"score", 5}}.dump(), who.auth(), 400, "replay"},
        {"replay as number", "POST", "/v1/scores", json{{"score", 5}, {"replay", 7}}.dump(), who.auth(), 400,
         "replay"},
        {"replay not base64", "POST", "/v1/scores", json{{"score", 5}, {"replay", "a*b="}}.dump(), who.auth(),
         400, "replay"},
        {"replay not a replay", "POST", "/v1/scores",
         json{{"score", 5}, {"replay", engine::base64_encode("GIF89a....")}}.dump(), who.auth(), 400,
         "replay"},
        {"unknown field", "POST", "/v1/scores", json{{"score", 5}, {"replay", good}, {"cheat", 1}}.dump(),
         who.auth(), 400, "cheat"},
        {"name with a control", "PUT", "/v1/players/me/name", json{{"name", "Ann\x07"}}.dump(), who.auth(),
         400, "name"},
        {"name as number", "PUT", "/v1/players/me/name", json{{"name", 3}}.dump(), who.auth(), 400, "name"},
        {"register with a bad name", "POST", "/v1/players", json{{"name", ""}}.dump(), none, 400, "name"},
        {"top too many", "GET", "/v1/leaderboard?n=1000", "", who.auth(), 400, "n"},
        {"top not a number", "GET", "/v1/leaderboard?n=ten", "", who.auth(), 400, "n"},
        {"around too wide", "GET", "/v1/leaderboard/me?around=-1", "", who.auth(), 400, "around"},
        {"percent as text", "POST", "/v1/achievements/first", json{{"percent", "all"}}.dump(), who.auth(),
         400, "percent"},
        {"percent above 100", "POST", "/v1/achievements/first", json{{"percent", 101}}.dump(), who.auth(),
         400, "percent"},
        {"both percent and steps", "POST", "/v1/achievements/coins",
         json{{"percent", 1}, {"steps", 1}}.dump(), who.auth(), 400, "exactly one"},
        {"no such call", "GET", "/v1/nothing", "", who.auth(), 404, "no such call"},
        {"body over the limit", "POST", "/v1/scores", std::string(2 << 20, 'x'), who.auth(), 413, "limit"},
    };
    for (const auto& k : cases) {
        // A method other than GET or PUT is sent as a POST, and a GET leaves the row's body
        // unused.
        auto res = std::string(k.method) == "GET"   ? c.Get(k.path, k.headers)
                   : std::string(k.method) == "PUT" ? c.Put(k.path, k.headers, k.body, "application/json")
                                                    : c.Post(k.path, k.headers, k.body, "application/json");
        ASSERT_TRUE(res) << k.what;
        EXPECT_EQ(res->status, k.status) << k.what << ": " << res->body;
        // Parsing without exceptions turns an unreadable body into a value that is no object, so
        // the next check fails with the row's name instead of the whole test being thrown out.
        const auto j = json::parse(res->body, nullptr, false);
        ASSERT_TRUE(j.is_object()) << k.what << ": " << res->body;
        const std::string error = j.value("error", ""), field = j.value("field", "");
        // Either the field named in the answer equals the expected word exactly, or the error text
        // contains it, which lets one column serve both kinds of fault.
        EXPECT_TRUE(field == k.error_or_field || error.find(k.error_or_field) != std::string::npos)
            << k.what << ": " << res->body;
    }
    // The status stands between spaces in a log line, so this finds an internal error even if its
    // answer had looked right.
    for (const auto& line : server_->log()) EXPECT_EQ(line.find(" 500 "), std::string::npos) << line;
}

TEST_P(ApiTest, EachInstallHasItsOwnRateOfPostsAndOfReadsAndEachAddressOfRegistrations) {
    server_.reset();
    server::Api::Limits limits;
    // Three requests may come at once and one more is earned each minute. The test relies on its
    // bursts being over well within that minute; a slower run could earn an extra request and
    // change the counts.
    limits.post_burst = limits.read_burst = limits.registration_burst = 3;
    limits.posts_per_minute = limits.reads_per_minute = limits.registrations_per_minute = 1;
    start(limits);
    auto c = client();
    const auto busy = server_tests::register_install(c), calm = server_tests::register_install(c);
    const auto posted = [&](const Install& who) {
        return post_score(c, who, 5, replay_bytes(kBuild, 5, 5)).first;
    };
    const auto read = [&](const Install& who) { return c.Get("/v1/leaderboard", who.auth())->status; };
    std::vector<int> statuses;
    for (int i = 0; i < 5; ++i) statuses.push_back(posted(busy));
    // Three posts use up the burst and the other two are turned away with 429.
    EXPECT_EQ(statuses, (std::vector<int>{202, 202, 202, 429, 429})) << "posts";
    EXPECT_EQ(posted(calm), 202) << "another install posts on";
    statuses.clear();
    for (int i = 0; i < 5; ++i) statuses.push_back(read(busy));
    // The same install has no posts left but still gets its three reads, so the two allowances are
    // counted apart.
    EXPECT_EQ(statuses, (std::vector<int>{200, 200, 200, 429, 429})) << "reads, apart from the posts spent";
    EXPECT_EQ(read(calm), 200) << "another install reads on";
    // The two installs' registrations spent two of this address's three.
    EXPECT_EQ(c.Post("/v1/players", "", "application/json")->status, 201);
    // The fourth registration from this address is the first one over its burst of three.
    // Registrations are counted by address because there is no account yet to count them by.
    EXPECT_EQ(c.Post("/v1/players", "", "application/json")->status, 429);
}

TEST_P(ApiTest, EachRequestLogsOneLineWithMethodPathStatusAndTime) {
    auto c = client();
    const auto who = server_tests::register_install(c);
    get(c, who, "/v1/leaderboard?n=2");
    const auto log = server_->log(2);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("POST /v1/players 201 ", 0), 0u) << log[0];
    // The request asked for "?n=2", but the logged path ends before the query, directly followed
    // by the status.
    EXPECT_EQ(log[1].rfind("GET /v1/leaderboard 200 ", 0), 0u) << log[1];
    EXPECT_EQ(log[1].back(), 's');
}

// Runs each parameterized test once per back end and puts the back end's name into the test's own.
// The two tests below need no server and run once.
INSTANTIATE_TEST_SUITE_P(Backends, ApiTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return server_tests::backend_name(info.param); });

TEST(DisplayName, RulesOnLengthAndCharacters) {
    // The limit is 20 characters: "twenty chars exactly" has 20 and passes, "twenty-one
    // characters" has 21 and fails. Two strings are split before their B because a hex escape
    // takes in all the hex digits after it and would swallow that letter.
    const std::pair<const char*, bool> cases[] = {
        {"Ann", true},
        {"Dun Comet", true},
        {"Ünïcödé 馬", true},
        {"twenty chars exactly", true},
        {"twenty-one characters", false},
        {"", false},
        {" Ann", false},
        {"Ann ", false},
        {"A\tB", false},
        {"A\x7f", false},
        {"A\xc2\x85", false},  // C1 next line
        {"A\xe2\x80\xae"
         "B",
         false},  // right-to-left override
        {"A\xe2\x80\x8b"
         "B",
         false},                  // zero-width space
        {"\xc3", false},          // cut short
        {"\xc0\xaf", false},      // overlong
        {"\xed\xa0\x80", false},  // a surrogate
    };
    for (const auto& [name, ok] : cases) EXPECT_EQ(!server::name_problem(name), ok) << name;
}

TEST(Base64, RoundTripsAndRefusesOtherSpellings) {
    // Lengths 0 to 4 go through each amount of padding. The last string is given its length of 3,
    // as it begins with a zero byte and would otherwise come out empty.
    for (const std::string& s :
         std::vector<std::string>{"", "a", "ab", "abc", "abcd", std::string("\0\xff\x10", 3)})
        EXPECT_EQ(engine::base64_decode(engine::base64_encode(s)), s);
    // Each value has one spelling only. "YR==" has the right shape, but "a" is written "YQ=="; the
    // R differs in bits that decoding throws away, so it is refused. The others have a wrong
    // length, misplaced or excess padding, or a character outside the alphabet.
    for (const char* bad : {"a", "ab=", "a===", "ab=c", "YR==", "Y!==", "=AAA"})
        EXPECT_FALSE(engine::base64_decode(bad)) << bad;
}

}  // namespace
