#include "scenes/menu.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "content/contenterror.h"
#include "content/scenebuilder.h"
#include "core/horselooks.h"
#include "menu/archerselection.h"
#include "menu/mainmenumanager.h"
#include "platform/runtime.h"
#include "scenes/advertising.h"
#include "scenes/menucatalogue.h"
#include "scenes/menustage.h"

namespace scenes {

using platform::SceneObject;

namespace {

// Written with enough digits that the file's reader gets the very same colour back.
std::string numbers(platform::Vec3 c) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g %.9g %.9g", static_cast<double>(c.x), static_cast<double>(c.y),
                  static_cast<double>(c.z));
    return text;
}

// The script T on the file's root object of that name: the code hands it the stage.
template <class T>
T& script_on(const std::vector<SceneObject*>& made, std::string_view name) {
    for (SceneObject* o : made)
        if (T* script = o->name() == name ? o->get<T>() : nullptr) return *script;
    throw content::ContentError(
        "content/menu.scene", 1,
        "the menu needs an object \"" + std::string(name) + "\" at the root with its script");
}

}  // namespace

content::RunSettings menu_values(const MenuSettings& settings) {
    content::RunSettings v{{"rewardSecondsToWait", std::to_string(settings.rewardSecondsToWait)},
                           {"moreGamesUrl", content::quoted(settings.moreGamesUrl)}};
    for (std::size_t i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        v["horse" + n + ".name"] = content::quoted(shop_horses()[i].name);
        v["horse" + n + ".description"] = content::quoted(shop_horses()[i].description);
        v["horse" + n + ".swatch"] = numbers(kShopHorseLooks[i].base);
        v["bow" + n + ".name"] = content::quoted(shop_bows()[i].name);
        v["bow" + n + ".description"] = content::quoted(shop_bows()[i].description);
        v["bow" + n + ".swatch"] = numbers(shop_bows()[i].body);
        v["arrow" + n + ".name"] = content::quoted(shop_arrows()[i].name);
        v["arrow" + n + ".description"] = content::quoted(shop_arrows()[i].description);
        v["arrow" + n + ".swatch"] = numbers(shop_arrows()[i].accent);
    }
    for (std::size_t i = 0; i < kArcherLooks.size(); ++i)
        v["coat" + std::to_string(i) + ".swatch"] = numbers(kArcherLooks[i].main_texture->base);
    return v;
}

// The screen's bottom strip is left to the advertising controller's banner.
void build_menu(platform::Runtime& rt, const MenuSettings& settings) {
    build_advertising(rt, settings.ads);
    const MenuStage stage = build_menu_stage(rt);
    const auto made = content::build_scene_file(rt, "menu", menu_values(settings));

    // The archer entries' prices and stats are rules of the selection; the preview horse and the
    // showcases are built by the figures' code, so the scripts are handed them here.
    auto& archers = script_on<ArcherSelection>(made, "MenuManager");
    archers.Archers = archer_entries();
    archers.horse = stage.horse;
    archers.Archer = stage.rider;
    archers.HorseSdle = stage.saddle;
    archers.Strips = stage.strips;
    archers.Reins = stage.reins;
    archers.Mask = stage.mask;

    auto& shop = script_on<mainmenumanager>(made, "mainmenumanager");
    shop.mainmenucam = stage.mainmenucam;
    shop.bowselectioncamera = stage.bowselectioncamera;
    shop.arrowselectioncamera = stage.arrowselectioncamera;
    shop.bowselectionobject = stage.bowselectionobject;
    shop.arrowselectionobject = stage.arrowselectionobject;
    shop.horse = stage.horse;
    shop.bowsinhand = stage.bowsinhand;
    shop.quiver = stage.quiver;
}

}  // namespace scenes
