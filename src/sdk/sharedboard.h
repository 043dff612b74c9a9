#pragma once
// A leaderboard shared with other players through a server of the game's own. The game-services
// client hands it each stored best and shows its list; how it reaches the server (a worker
// thread natively) is its own. Everything here is called on the main thread, and every answer
// comes back on it, during poll().

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

class SharedBoard {
public:
    struct Row {
        std::int64_t rank = 0;
        std::string name;
        std::int64_t score = 0;
        bool you = false;
    };
    struct View {
        bool fetched = false;  // some list has come back, now or before
        bool offline = false;  // the last attempt did not reach the server
        std::optional<std::int64_t> rank;
        std::vector<Row> rows;
    };

    virtual ~SharedBoard() = default;

    // A stored best: sent once, with the replay of the run that made it, when that is written.
    virtual void post_best(std::int64_t score) = 0;
    // Asks for the top entries and the player's rank; `changed` runs once the answer is in view().
    virtual void refresh(std::function<void()> changed) = 0;
    // Runs the answers that came in, and sends what waits once its time has come.
    virtual void poll() = 0;
    virtual const View& view() const = 0;
    // Bests waiting to be sent.
    virtual std::size_t waiting() const = 0;
};

}  // namespace sdk
