#pragma once
// What the player's keys and buttons do, for every backend in one table. Each row names a key or
// a button the way its backend's own events name it and says what the game gets for it; a backend
// turns its native event into that name and asks the table, and a name the table lacks does
// nothing. The columns:
// - desktop: the window's keys by SDL's key names (SDL_GetKeyName: the key the layout puts there);
// - page: the browser's keys by the DOM's key codes (KeyboardEvent.code: the key's place);
// - controller: a controller's buttons by SDL's names (SDL_GameControllerGetStringForButton).
// Full screen and the timings overlay are the window's own: a page has its own full-screen button
// and the browser's F11, and no timings overlay.

#include <span>
#include <string_view>

#include "platform/input.h"

namespace engine {
class World;
}

namespace screen {

struct Binding {
    enum class Does { Key, Swipe, Pause, FullScreen, Timings };
    std::string_view desktop, page, controller;  // empty: not in that backend
    Does does = Does::Key;
    platform::Key key = platform::Key::Left;                        // Key
    platform::SwipeDirection swipe = platform::SwipeDirection::Up;  // Swipe
};

std::span<const Binding> bindings();
// The row of a name in one column, or nullptr.
const Binding* desktop_key(std::string_view name);
const Binding* page_key(std::string_view code);
const Binding* controller_button(std::string_view name);
// Gives the game what a row does: the key, the swipe, or a press of the active, interactable pause
// control. Full screen and the timings overlay are left to the backend.
void play(engine::World& world, const Binding& binding);

}  // namespace screen
