#include "server/migrations.h"

#include <string_view>

namespace server {

namespace {

// "{id}" is a key the database numbers itself.
constexpr std::string_view kSteps[] = {
    // 1: players, posted scores with their replays, each player's verified best.
    "CREATE TABLE players (id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, name TEXT NOT NULL,"
    " created BIGINT NOT NULL);"
    "CREATE TABLE submissions (id {id} PRIMARY KEY, player TEXT NOT NULL REFERENCES players(id),"
    " claim BIGINT NOT NULL, build TEXT NOT NULL, replay TEXT NOT NULL,"
    " verdict TEXT NOT NULL DEFAULT 'pending', reason TEXT NOT NULL DEFAULT '', score BIGINT);"
    "CREATE TABLE scores (player TEXT PRIMARY KEY REFERENCES players(id), score BIGINT NOT NULL,"
    " verified BIGINT NOT NULL);"
    "CREATE INDEX scores_rank ON scores (score DESC, verified ASC);"
    // The order of verification, counted in a row so both dialects share it.
    "CREATE TABLE counters (name TEXT PRIMARY KEY, value BIGINT NOT NULL);"
    "INSERT INTO counters (name, value) VALUES ('verified', 0);",
    // 2: a restart finds the waiting posts without reading every post ever made.
    "CREATE INDEX submissions_pending ON submissions (verdict, id);",
    // 3: achievements, per player.
    "CREATE TABLE achievements (player TEXT NOT NULL REFERENCES players(id), id TEXT NOT NULL,"
    " percent DOUBLE PRECISION NOT NULL, steps INTEGER NOT NULL, PRIMARY KEY (player, id));",
};

std::string fill(std::string_view sql, Dialect dialect) {
    std::string out(sql);
    const std::string_view key = "{id}";
    const std::string id = dialect == Dialect::Sqlite ? "INTEGER" : "BIGSERIAL";
    for (auto at = out.find(key); at != std::string::npos; at = out.find(key, at))
        out.replace(at, key.size(), id);
    return out;
}

}  // namespace

std::vector<Migration> migrations(Dialect dialect) {
    std::vector<Migration> steps;
    int number = 0;
    for (auto sql : kSteps) steps.push_back({++number, fill(sql, dialect)});
    return steps;
}

}  // namespace server
