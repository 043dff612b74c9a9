#include <string_view>

#include "server/postgresstore.h"
#include "server/sqlitestore.h"
#include "server/store.h"

namespace server {

std::unique_ptr<Store> open_store(const std::string& database, int connections) {
    const std::string_view d = database;
    if (d.starts_with("postgresql://") || d.starts_with("postgres://"))
        return std::make_unique<PostgresStore>(database, connections);
    return std::make_unique<SqliteStore>(database, connections);
}

}  // namespace server
