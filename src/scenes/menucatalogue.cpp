#include "scenes/menucatalogue.h"

#include "core/horselooks.h"

namespace scenes {

const std::array<ShopHorse, 8> kShopHorses{{
    {"BAY", "A steady bay with a dark mane. Never shies at a crowd."},
    {"CHESTNUT", "Warm copper coat, quick on the turns."},
    {"BLACK", "Night-black and calm under fire."},
    {"WHITE", "A white mare that shines on the cobbles."},
    {"PALOMINO", "Golden coat, pale mane, born for parades."},
    {"DAPPLE GREY", "Silver spots, iron nerves."},
    {"PINTO", "Bold patches you can spot from the rooftops."},
    {"APPALOOSA", "Speckled coat of the western plains."},
}};

const std::array<Gear, 8> kBows{{
    {"HUNTER BOW",
     "Plain ash, true enough for a first ride.",
     {0.55f, 0.38f, 0.2f},
     {0.3f, 0.2f, 0.12f},
     1.3f},
    {"RECURVE", "Curled tips throw the arrow harder.", {0.42f, 0.26f, 0.14f}, {0.85f, 0.75f, 0.5f}, 1.35f},
    {"LONGBOW", "Yew, tall as the rider. Reaches far.", {0.7f, 0.5f, 0.28f}, {0.2f, 0.45f, 0.2f}, 1.6f},
    {"HORN BOW", "Horn and sinew, the horse archer's own.", {0.85f, 0.8f, 0.68f}, {0.35f, 0.2f, 0.1f}, 1.2f},
    {"STEEL BOW", "Forged limbs that never tire.", {0.6f, 0.63f, 0.68f}, {0.15f, 0.15f, 0.18f}, 1.3f},
    {"ROYAL BOW", "Gilded grips for the palace guard.", {0.55f, 0.1f, 0.12f}, {0.95f, 0.78f, 0.25f}, 1.4f},
    {"DRAGON BOW", "Scaled limbs, warm to the touch.", {0.1f, 0.45f, 0.25f}, {0.95f, 0.45f, 0.1f}, 1.45f},
    {"STAR BOW", "Said to be strung with moonlight.", {0.15f, 0.18f, 0.45f}, {0.8f, 0.9f, 1.0f}, 1.5f},
}};

const std::array<Gear, 8> kArrows{{
    {"WOOD ARROWS", "Goose feathers and an iron tip.", {0.62f, 0.45f, 0.25f}, {0.95f, 0.95f, 0.9f}, 0.8f},
    {"BROADHEADS", "Wide tips that stop a charge.", {0.5f, 0.35f, 0.2f}, {0.75f, 0.2f, 0.15f}, 0.8f},
    {"BODKINS", "Narrow points that pierce armour.", {0.45f, 0.45f, 0.42f}, {0.2f, 0.2f, 0.22f}, 0.85f},
    {"HAWK ARROWS",
     "Hawk feathers fly straight in the wind.",
     {0.55f, 0.4f, 0.28f},
     {0.55f, 0.35f, 0.15f},
     0.85f},
    {"STEEL ARROWS", "All metal, heavy and fast.", {0.7f, 0.72f, 0.76f}, {0.25f, 0.3f, 0.4f}, 0.8f},
    {"GOLD ARROWS", "Gilded shafts for a showman.", {0.95f, 0.78f, 0.25f}, {1.0f, 1.0f, 0.9f}, 0.8f},
    {"FIRE ARROWS", "Pitch-soaked tips that glow.", {0.35f, 0.2f, 0.12f}, {1.0f, 0.5f, 0.1f}, 0.85f},
    {"STORM ARROWS", "Crackle as they leave the string.", {0.2f, 0.25f, 0.5f}, {0.6f, 0.9f, 1.0f}, 0.9f},
}};

const std::vector<Archer>& archer_entries() {
    // Names follow the coats of kArcherLooks, entry by entry.
    static const std::vector<Archer> entries = {
        {"STEPPE RUNNER", 400, 350, 0}, {"SORREL", 450, 400, 1000},   {"RAVEN", 500, 450, 1500},
        {"SNOWFLAKE", 520, 500, 2000},  {"BUCKSKIN", 560, 520, 2500}, {"STRAWBERRY ROAN", 600, 560, 3000},
        {"PIEBALD", 640, 600, 3500},    {"LEOPARD", 680, 650, 4000},  {"TIGER", 720, 700, 5000},
        {"ZEBRA", 760, 740, 6000},      {"GOLDEN", 820, 800, 7500},   {"MIDNIGHT", 900, 880, 9000},
        {"EMBER", 1000, 1000, 12000},
    };
    static_assert(kArcherEntryCount == 13);
    return entries;
}

}  // namespace scenes
