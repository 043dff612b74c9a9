/*
 * Keeps one constant table of keys and buttons, finds rows in it by a backend's own name, and
 * carries out what a row says. A backend calls the lookup for its column, gets a row or nullptr,
 * and passes the row on to play. The table is static, so the rows and the span stay valid for the
 * whole run.
 */
#include "backends/screen/bindings.h"

#include <algorithm>
#include <iterator>

#include "backends/headless/pausecontrol.h"
#include "backends/screen/widgets.h"
#include "engine/world.h"

namespace screen {

namespace {

using platform::Key;
using platform::SwipeDirection;
using Does = Binding::Does;

constexpr Binding key(std::string_view desktop, std::string_view page, Key k) {
    return {desktop, page, {}, Does::Key, k};
}
constexpr Binding swipe(std::string_view desktop, std::string_view page, std::string_view controller,
                        SwipeDirection d) {
    // Key::Left only fills the place before the swipe direction; play does not read it for a
    // swipe.
    return {desktop, page, controller, Does::Swipe, Key::Left, d};
}
constexpr Binding pause(std::string_view desktop, std::string_view page, std::string_view controller) {
    return {desktop, page, controller, Does::Pause};
}

// A name should stand once in its column, since the first match wins. Columns are searched apart,
// so the desktop's "A" and the controller's "a" can do different things.
constexpr Binding kBindings[] = {
    key("Left", "ArrowLeft", Key::Left),
    key("Right", "ArrowRight", Key::Right),
    key("Up", "ArrowUp", Key::Up),
    key("Down", "ArrowDown", Key::Down),
    key("A", "KeyA", Key::A),
    key("B", "KeyB", Key::B),
    key("F", "KeyF", Key::F),
    key("L", "KeyL", Key::L),
    swipe("Space", "Space", {}, SwipeDirection::Up),
    swipe("W", "KeyW", {}, SwipeDirection::Up),
    swipe("S", "KeyS", {}, SwipeDirection::Down),
    swipe({}, {}, "dpleft", SwipeDirection::Left),
    swipe({}, {}, "dpright", SwipeDirection::Right),
    swipe({}, {}, "dpup", SwipeDirection::Up),
    swipe({}, {}, "a", SwipeDirection::Up),
    swipe({}, {}, "dpdown", SwipeDirection::Down),
    swipe({}, {}, "x", SwipeDirection::Down),
    pause("Escape", "Escape", {}),
    pause("P", "KeyP", {}),
    pause({}, {}, "start"),
    {"F11", {}, {}, Does::FullScreen},
    {"F3", {}, {}, Does::Timings},
};

const Binding* find(std::string_view Binding::*column, std::string_view name) {
    // Empty cells mean "not in that backend". Without this check an empty controller name would
    // match the first row, the Left key.
    if (name.empty()) return nullptr;
    auto it = std::find_if(std::begin(kBindings), std::end(kBindings),
                           [&](const Binding& b) { return b.*column == name; });
    return it == std::end(kBindings) ? nullptr : &*it;
}

}  // namespace

std::span<const Binding> bindings() {
    return kBindings;
}

const Binding* desktop_key(std::string_view name) {
    return find(&Binding::desktop, name);
}

const Binding* page_key(std::string_view code) {
    return find(&Binding::page, code);
}

const Binding* controller_button(std::string_view name) {
    return find(&Binding::controller, name);
}

void play(engine::World& world, const Binding& binding) {
    switch (binding.does) {
        case Does::Key:
            world.input_state().queue_key(binding.key);
            break;
        case Does::Swipe:
            world.input_state().queue_swipe(binding.swipe);
            break;
        case Does::Pause:
            // Keys and swipes are queued, but this clicks at once. The result is dropped: with no
            // pause button to press, nothing happens.
            headless::press_pause(world);
            break;
        case Does::FullScreen:
        case Does::Timings:
            break;
    }
}

}  // namespace screen
