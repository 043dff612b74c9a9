#pragma once
// The one line a headless run ends with on stderr: what the player got out of it and where the
// progress went.

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {
class SqlitePrefsStore;
class World;
}  // namespace engine

namespace app {

class RunSummary {
public:
    // Reads the coin balance the session starts with.
    explicit RunSummary(engine::World& world);
    // Follows the rider; called before every frame.
    void before_frame();
    // "hoofshot: 60.00 s played: score ..., coins earned ..., distance ..., best ...; progress ...".
    std::string line(double seconds, const engine::SqlitePrefsStore& prefs,
                     const std::filesystem::path& prefs_path) const;

private:
    engine::World& world_;
    std::int64_t coins_at_start_;
    std::uint32_t rider_ = 0;  // id of the rider being followed, 0 before one is seen
    float start_z_ = 0, z_ = 0;
};

}  // namespace app
