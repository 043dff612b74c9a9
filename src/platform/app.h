#pragma once
// The app around the game: web pages, quitting and the local wall clock.

#include <cstdint>
#include <string_view>

namespace platform {

class App {
public:
    virtual ~App() = default;
    virtual void open_url(std::string_view url) = 0;
    virtual void quit() = 0;
    // Local date and time as 100-ns ticks since 0001-01-01 00:00:00.
    virtual std::uint64_t local_ticks() const = 0;
    // The kept run named `which` ("last", the run just ended; "best", the best run) is played
    // again in place of the game from the next frame on, when the app keeps one.
    virtual void watch_replay(std::string_view /*which*/) {}
    virtual bool has_replay(std::string_view /*which*/) const { return false; }
};

}  // namespace platform
