// Nothing a player pays for is half done: the game is killed (SIGKILL, in a child process) right
// after each row that one purchase, claim or first-run set-up writes to the saved progress, in
// turn, and every time the store afterwards holds all of that action or none of it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/facilities.h"
#include "engine/sqliteprefsstore.h"
#include "support/gamerun.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// A stored value as text ("i:500", "s:on"); a key that is absent has none.
using Saved = std::map<std::string, std::string>;

struct Action {
    const char* name;
    const char* scene;
    std::vector<std::pair<std::string, int>> before;  // the progress the game starts from
    const char* script;                               // the scenario that makes the action
    std::vector<std::string> keys;                    // what the action writes
};

void PrintTo(const Action& a, std::ostream* os) {
    *os << a.name;
}

Saved read_store(const fs::path& file) {
    engine::LogSink log(nullptr);
    const engine::SqlitePrefsStore store(file, &log);
    Saved out;
    for (const auto& e : store.entries())
        out[e.key] = e.is_int ? "i:" + std::to_string(e.int_value) : "s:" + e.text_value;
    return out;
}

// The keys' values in `all`, absent ones left out.
Saved only(const Saved& all, const std::vector<std::string>& keys) {
    Saved out;
    for (const auto& k : keys)
        if (auto it = all.find(k); it != all.end()) out.insert(*it);
    return out;
}

class KilledPurchase : public testing::TestWithParam<Action> {
protected:
    TempDir dir;
    fs::path prefs = dir.path() / "prefs.sqlite3";

    // Fresh progress as `before` has it, and nothing else beside it.
    void start_over() {
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        engine::LogSink log(nullptr);
        engine::SqlitePrefsStore store(prefs, &log);
        for (const auto& [k, v] : GetParam().before) store.set_int(k, v);
    }

    // hoofshot --headless on the action's scenario, killed right after the store's `kill_at`th row
    // (0: never). Its wait status; its stderr, which names every row, in `err`.
    int play(long kill_at, std::vector<std::string>& err) {
        const fs::path script = dir.path() / "scenario.txt", err_file = dir.path() / "err.txt";
        std::ofstream(script) << GetParam().script;
        const std::string kill = "HOOFSHOT_PREFS_KILL_AT=" + std::to_string(kill_at);
        std::vector<std::string> args = {HOOFSHOT_BINARY, "--headless", "--scene", GetParam().scene,
                                         "--prefs",       prefs,        "--input", script,
                                         "--seconds",     "3"};
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        envp.push_back(const_cast<char*>(kill.c_str()));
        envp.push_back(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            const int out = ::open("/dev/null", O_WRONLY);
            const int errors = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || errors < 0 || dup2(out, 1) < 0 || dup2(errors, 2) < 0) _exit(127);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        int status = -1;
        if (child > 0) waitpid(child, &status, 0);
        err.clear();
        std::ifstream in(err_file);
        for (std::string line; std::getline(in, line);) err.push_back(line);
        return status;
    }
};

// The rows of the action's keys, by number, as a run names them.
std::vector<long> rows_of(const std::vector<std::string>& err, const std::vector<std::string>& keys) {
    const std::set<std::string> wanted(keys.begin(), keys.end());
    std::vector<long> rows;
    for (const auto& line : err) {
        long row = 0;
        char key[64] = {};
        if (std::sscanf(line.c_str(), "prefs row %ld: %63s", &row, key) == 2 && wanted.count(key))
            rows.push_back(row);
    }
    return rows;
}

TEST_P(KilledPurchase, LeavesAllOfItOrNone) {
    const Action& a = GetParam();
    start_over();
    const Saved none = only(read_store(prefs), a.keys);
    std::vector<std::string> err;
    const int status = play(0, err);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n"
                                                               << testing::PrintToString(err);
    const Saved whole = only(read_store(prefs), a.keys);
    for (const auto& k : a.keys)
        EXPECT_NE(whole.count(k) ? whole.at(k) : "absent", none.count(k) ? none.at(k) : "absent")
            << k << " is not changed by " << a.name;
    const std::vector<long> rows = rows_of(err, a.keys);
    ASSERT_GE(rows.size(), a.keys.size()) << testing::PrintToString(err);

    for (const long row : rows) {
        start_over();
        const int killed = play(row, err);
        ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL)
            << "row " << row << " status " << killed;
        const Saved after = only(read_store(prefs), a.keys);
        EXPECT_TRUE(after == none || after == whole)
            << a.name << ", killed after row " << row << ":\n  found " << testing::PrintToString(after)
            << "\n  whole " << testing::PrintToString(whole) << "\n  none  " << testing::PrintToString(none);
    }
}

// Progress past the first run of both scenes, with coins to spend: the action's writes are the
// only ones its scenario makes, but for the carousel's "START".
const std::vector<std::pair<std::string, int>> kSettled = {
    {"totalcoins", 5000}, {"isttime", 2},        {"horseselected", 0}, {"ARCHER", 0},
    {"ARCHERUNLOCK0", 1}, {"HORSEUNLOCKED0", 1}, {"FIRSTTIME", 1},
};

std::vector<std::pair<std::string, int>> settled(std::vector<std::pair<std::string, int>> more) {
    auto all = kSettled;
    for (auto& m : more) {
        std::erase_if(all, [&](const auto& e) { return e.first == m.first; });
        all.push_back(std::move(m));
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(
    EveryAction, KilledPurchase,
    testing::Values(Action{"a horse bought and chosen",
                           "Menu",
                           kSettled,
                           "0.3 click horseshopbutton\n0.5 click clickonbuyhorsebutton 3\n0.7 quit\n",
                           {"totalcoins", "horse4", "horseselected"}},
                    Action{"a bow bought",
                           "Menu",
                           kSettled,
                           "0.3 click bowshopbutton\n0.5 click clickonbuybowbutton 2\n0.7 quit\n",
                           {"totalcoins", "bow2"}},
                    Action{"an arrow bought",
                           "Menu",
                           kSettled,
                           "0.3 click arrowshopbutton\n0.5 click clickonbuyarrowbutton 8\n0.7 quit\n",
                           {"totalcoins", "arrow8"}},
                    Action{"an archer entry bought",
                           "Menu",
                           kSettled,
                           "0.3 click playbutton\n0.5 click SelectHorse 2\n0.6 click BuyButton\n0.8 quit\n",
                           {"totalcoins", "HORSEUNLOCKED2"}},
                    Action{"a magnet level bought",
                           "Menu",
                           settled({{"magnetduration", 1}, {"magnetdurations", 3}}),
                           "0.3 click clickonshopbutton\n0.5 click clickonbuymagnet\n0.7 quit\n",
                           {"totalcoins", "magnetduration", "magnetdurations"}},
                    Action{"a daily reward claimed",
                           "Menu",
                           kSettled,
                           "0.1 click dailyrewardbutton\n0.5 click claimbutton\n0.7 quit\n",
                           {"totalcoins", "LastRewarded", "day"}},
                    // The archer selection's first start buys the stored entry, then marks that it ran.
                    Action{"the archer selection's first purchase",
                           "Menu",
                           {{"totalcoins", 5000}, {"isttime", 2}, {"horseselected", 0}, {"ARCHER", 2}},
                           "0.3 quit\n",
                           {"totalcoins", "HORSEUNLOCKED2", "FIRSTTIME"}},
                    Action{
                        "the first-run defaults",
                        "Town",
                        {},
                        "0.3 quit\n",
                        {"magnetduration", "boosttime", "sheildtime", "isttime", "totalgems", "arrowbought",
                         "bowbought", "horsebought", "arrowselected", "bowselected", "showcap"}}),
    [](const testing::TestParamInfo<Action>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

}  // namespace
