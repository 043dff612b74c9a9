#pragma once
// The horse coats the game offers, shared by the menu's previews and the run's horses: the horse
// shop's eight coats (by "horseselected", shown on the ragdoll horse) and one look per entry of the
// archer selection (by "ARCHER", shown on the horse in play).

#include <array>

#include "platform/render.h"

inline constexpr int kShopHorseCount = 8;
// The archer selection's catalogue holds one entry per look; its keys run "HORSEUNLOCKED0" to
// "HORSEUNLOCKED12".
inline constexpr int kArcherEntryCount = 13;

extern const std::array<platform::Texture, kShopHorseCount> kShopHorseLooks;
// Entry n's look is the main texture of kArcherLooks[n].
extern const std::array<platform::Material, kArcherEntryCount> kArcherLooks;
