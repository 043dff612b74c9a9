#pragma once
// A kept run played again in place of the game: the world that plays it (its stage), stepped a
// displayed frame at a time, and its controls. While one plays, the game's own world stands still
// and hears nothing from outside, so the player's next frame is the one it would have been.

#include <functional>
#include <memory>
#include <string_view>

namespace engine {

class World;

class Theatre {
public:
    virtual ~Theatre() = default;
    // One displayed frame: as many of the run's own frames as the speed asks, each with the time
    // it was recorded with. False once the player has asked to leave.
    virtual bool frame() = 0;
    virtual World& stage() = 0;
    // "pause" (pauses or plays on), "x1", "x2", "x4", "back".
    virtual void press(std::string_view control) = 0;
    virtual bool paused() const = 0;
    virtual int speed() const = 0;
};

// Makes the theatre for the kept run `which` ("last", "best"); nullptr when there is none to play.
using TheatreMaker = std::function<std::unique_ptr<Theatre>(std::string_view which)>;

}  // namespace engine
