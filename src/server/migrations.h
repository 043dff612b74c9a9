#pragma once
// The leaderboard's schema as numbered steps, the same for both back ends: a database records the
// steps it has, and opening it applies the missing ones in order. A step once shipped is never
// edited; a change is a new step at the end.

#include <string>
#include <vector>

namespace server {

struct Migration {
    int number;
    std::string sql;  // one or more statements
};

enum class Dialect { Sqlite, Postgres };

// The steps in order, with the few words the two dialects spell differently filled in.
std::vector<Migration> migrations(Dialect dialect);

// Keeps the record of applied steps; created before the first step.
inline constexpr const char* kMigrationTable =
    "CREATE TABLE IF NOT EXISTS schema_migrations (number INTEGER PRIMARY KEY, applied BIGINT NOT NULL)";

}  // namespace server
