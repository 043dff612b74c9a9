#pragma once
// The cross-promotion catalogue: the maker's apps in display order, the page-indicator sprites,
// and this app's own package id, whose entry is never shown.

#include <string>
#include <vector>

#include "platform/fields.h"
#include "platform/ui.h"
#include "promo/appdetail.h"

struct CrossPromotionDataBase {
    std::string currentAppPackageName;
    bool ChildApp = false;  // true: only the entries marked ChildApp are shown
    const platform::Sprite* Selected = nullptr;
    const platform::Sprite* Unselected = nullptr;
    std::vector<AppDetail> AppList;
};

// The catalogue the game ships with; this app is "com.hoofshot.game".
const CrossPromotionDataBase& shipped_cross_promotion();

// Scene files name the catalogue as an asset: "shipped".
template <>
struct platform::AssetKind<CrossPromotionDataBase> {
    static constexpr std::string_view name = "crosspromotion";
};
