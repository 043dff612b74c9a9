#pragma once
// What the menu offers, as tables the "Menu" scene reads: the shop's eight horses, bows and
// arrows (names, descriptions and the gear's looks, from content/shop.catalogue), and the archer
// selection's entries. Horse looks come from core/horselooks (shared with the run).

#include <array>
#include <string>
#include <vector>

#include "menu/archer.h"
#include "platform/math.h"

namespace scenes {

struct ShopHorse {
    std::string name;
    std::string description;
};
// One per "horseselected" index; looks are kShopHorseLooks[i].
const std::array<ShopHorse, 8>& shop_horses();

struct Gear {
    std::string name;
    std::string description;
    platform::Vec3 body;    // the wood or the shaft
    platform::Vec3 accent;  // grip and tips, or fletching
    float length;           // of the bow, or of the arrow, in metres
};
const std::array<Gear, 8>& shop_bows();
const std::array<Gear, 8>& shop_arrows();

// One per entry of the archer selection ("ARCHER", "HORSEUNLOCKED" + n); looks are
// kArcherLooks[n]. Entry 0 costs nothing, so a fresh install owns it.
const std::vector<Archer>& archer_entries();

}  // namespace scenes
