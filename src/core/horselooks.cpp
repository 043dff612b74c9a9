/*
 * Holds fixed tables of coats, each a name, two colours and a pattern. The shop's coats are plain
 * textures, while each archer entry is a material pointing at a texture in a table private to this
 * code. Rows are found by position, so their order matters as much as their content.
 */
#include "core/horselooks.h"

using platform::Material;
using platform::Texture;
using P = Texture::Pattern;

// Coats a player tells apart by brightness and pattern as much as by hue.
const std::array<Texture, kShopHorseCount> kShopHorseLooks{{
    {"bay", {0.48f, 0.26f, 0.13f}, {0.08f, 0.06f, 0.05f}, P::Blaze},
    {"chestnut", {0.66f, 0.33f, 0.14f}, {0.92f, 0.86f, 0.76f}, P::Solid},
    {"black", {0.09f, 0.08f, 0.09f}, {0.30f, 0.30f, 0.32f}, P::Solid},
    {"white", {0.93f, 0.92f, 0.89f}, {0.75f, 0.74f, 0.72f}, P::Solid},
    {"palomino", {0.86f, 0.68f, 0.36f}, {0.97f, 0.94f, 0.84f}, P::Blaze},
    {"dapplegrey", {0.62f, 0.63f, 0.66f}, {0.86f, 0.87f, 0.89f}, P::Dapple},
    {"pinto", {0.95f, 0.94f, 0.90f}, {0.36f, 0.20f, 0.10f}, P::Patches},
    {"appaloosa", {0.90f, 0.88f, 0.82f}, {0.15f, 0.12f, 0.11f}, P::Speckle},
}};

namespace {

// Row n is the coat of archer entry n. kArcherLooks keeps pointers into this table, so it has to
// live as long as the program does, and moving a row gives its coat to another entry.
const std::array<Texture, kArcherEntryCount> kArcherCoats{{
    {"steppe", {0.55f, 0.36f, 0.20f}, {0.12f, 0.09f, 0.07f}, P::Blaze},
    {"sorrel", {0.72f, 0.38f, 0.16f}, {0.95f, 0.84f, 0.62f}, P::Blaze},
    {"raven", {0.07f, 0.07f, 0.08f}, {0.35f, 0.36f, 0.40f}, P::Speckle},
    {"snow", {0.96f, 0.96f, 0.95f}, {0.80f, 0.82f, 0.86f}, P::Dapple},
    {"buckskin", {0.80f, 0.62f, 0.36f}, {0.10f, 0.08f, 0.06f}, P::Blaze},
    {"roan", {0.58f, 0.40f, 0.38f}, {0.88f, 0.86f, 0.84f}, P::Speckle},
    {"piebald", {0.96f, 0.95f, 0.92f}, {0.07f, 0.07f, 0.08f}, P::Patches},
    {"leopard", {0.94f, 0.92f, 0.86f}, {0.12f, 0.10f, 0.09f}, P::Dapple},
    {"tiger", {0.88f, 0.52f, 0.14f}, {0.08f, 0.06f, 0.05f}, P::Stripes},
    {"zebra", {0.95f, 0.95f, 0.93f}, {0.06f, 0.06f, 0.07f}, P::Stripes},
    {"golden", {0.98f, 0.80f, 0.24f}, {1.00f, 0.95f, 0.70f}, P::Speckle},
    {"midnight", {0.10f, 0.12f, 0.30f}, {0.70f, 0.75f, 1.00f}, P::Speckle},
    {"ember", {0.55f, 0.08f, 0.06f}, {1.00f, 0.62f, 0.10f}, P::Stripes},
}};

}  // namespace

// The indices are written by hand and must match the rows above. A new entry needs a coat, a row
// here and a higher kArcherEntryCount; too many rows will not compile, but a row left out may pass
// unnoticed as an empty one at the end.
const std::array<Material, kArcherEntryCount> kArcherLooks{{
    {"steppe", &kArcherCoats[0]},
    {"sorrel", &kArcherCoats[1]},
    {"raven", &kArcherCoats[2]},
    {"snow", &kArcherCoats[3]},
    {"buckskin", &kArcherCoats[4]},
    {"roan", &kArcherCoats[5]},
    {"piebald", &kArcherCoats[6]},
    {"leopard", &kArcherCoats[7]},
    {"tiger", &kArcherCoats[8]},
    {"zebra", &kArcherCoats[9]},
    {"golden", &kArcherCoats[10]},
    {"midnight", &kArcherCoats[11]},
    {"ember", &kArcherCoats[12]},
}};
