#pragma once
// What the menu offers, as tables the "Menu" scene reads: the shop's eight horses, bows and
// arrows, and the archer selection's entries. Horse looks come from core/horselooks (shared with
// the run); the gear's looks are here.

#include <array>
#include <vector>

#include "menu/archer.h"
#include "platform/math.h"

namespace scenes {

struct ShopHorse {
    const char* name;
    const char* description;
};
// One per "horseselected" index; looks are kShopHorseLooks[i].
extern const std::array<ShopHorse, 8> kShopHorses;

struct Gear {
    const char* name;
    const char* description;
    platform::Vec3 body;    // the wood or the shaft
    platform::Vec3 accent;  // grip and tips, or fletching
    float length;           // of the bow, or of the arrow, in metres
};
extern const std::array<Gear, 8> kBows;
extern const std::array<Gear, 8> kArrows;

// One per entry of the archer selection ("ARCHER", "HORSEUNLOCKED" + n); looks are
// kArcherLooks[n]. Entry 0 costs nothing, so a fresh install owns it.
const std::vector<Archer>& archer_entries();

}  // namespace scenes
