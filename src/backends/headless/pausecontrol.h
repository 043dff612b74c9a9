#pragma once
// The game's pause control as every backend presses it for the player: when the window loses
// focus, when Escape or Start is pressed, and when an advert or the consent form comes up.

namespace engine {
class World;
}

namespace headless {

// Presses the active, interactable button bound to the pause operation; false when there is none.
bool press_pause(engine::World& world);

}  // namespace headless
