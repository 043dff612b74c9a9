/*
 * Sells upgrade levels for coins and shows the saved levels as lit stars. The three buy buttons
 * share one purchase routine, which checks the limit, then the coins, and writes both back; a
 * successful purchase then refreshes the display. The same refresh runs before the shop opens. The
 * object keeps no copy of the levels, so the display follows the store.
 */
#include "menu/powerups.h"

#include <string>

#include "core/counters.h"
#include "core/prefskeys.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/ui.h"

namespace {

void grey_out(platform::SceneObject* o) {
    if (auto* b = o ? o->get<platform::Button>() : nullptr) b->interactable = false;
}

}  // namespace

// Stars and buttons are brought up to date first, so the panel appears already showing the saved
// levels.
void powerups::clickonshopbutton() {
    unlock();
    if (shop) shop->set_active(true);
}

void powerups::clickonbackfromshoping() {
    if (shop) shop->set_active(false);
    if (mainmenu) mainmenu->set_active(true);
}

// Levels 0 to 3 can be raised, so the fourth purchase goes from 3 to 4 and a fifth is refused. The
// limit is tested before the coins, so a finished upgrade greys its button instead of raising the
// out-of-coins panel. With 1200 coins, two purchases leave 200 and the third opens that panel.
bool powerups::buy(std::string_view level, platform::SceneObject* button) {
    if (prefs().get_int(level) > 3) {
        grey_out(button);
        return false;
    }
    if (prefs().get_int(keys::totalcoins) < kPrice) {
        if (coinsendpanel) coinsendpanel->set_active(true);
        return false;
    }
    prefs().set_int(keys::totalcoins, prefs().get_int(keys::totalcoins) - kPrice);
    prefs().set_int(level, prefs().get_int(level) + 1);
    return true;
}

// Two separate keys change here: the level, raised by buy, and the extra seconds, added below.
// Starting without the seconds key, four purchases store 3, 6, 9 and 12.
void powerups::clickonbuymagnet() {
    if (!buy(keys::magnetduration, buymagnetbutton)) return;
    // The magnet's extra seconds: created by the first purchase, 3 more with each.
    prefs().set_int(keys::magnetdurations, prefs().has_key(keys::magnetdurations)
                                               ? saturating_add(prefs().get_int(keys::magnetdurations), 3)
                                               : 3);
    unlock();
}

void powerups::clickonbuyboost() {
    if (prefs().get_int(keys::boosttime) > 3) log().info("there");
    if (buy(keys::boosttime, buyboostbutton)) unlock();
}

void powerups::clickonbuyshield() {
    if (buy(keys::sheildtime, buyshieldbutton)) unlock();
}

void powerups::clickonwxitfromcoinsend() {
    if (coinsendpanel) coinsendpanel->set_active(false);
}

void powerups::unlock() {
    log().info(std::to_string(prefs().get_int(keys::boosttime)));
    // Level 2 lights stars 0 and 1. A list shorter than the level ends the walk early, and a null
    // entry is skipped.
    auto light = [&](std::string_view level, const std::vector<platform::SceneObject*>& stars) {
        // The level is read again before each star, as the shop always has.
        for (std::size_t i = 0; static_cast<int>(i) < prefs().get_int(level) && i < stars.size(); ++i)
            if (stars[i]) stars[i]->set_active(true);
    };
    light(keys::magnetduration, magnetstars);
    light(keys::boosttime, booststars);
    light(keys::sheildtime, sheildstar);
    // The same limit as in buy, so the button greys as soon as the fourth level is bought, without
    // waiting for a refused press.
    if (prefs().get_int(keys::boosttime) > 3) {
        log().info("here");
        grey_out(buyboostbutton);
    }
    if (prefs().get_int(keys::magnetduration) > 3) grey_out(buymagnetbutton);
    if (prefs().get_int(keys::sheildtime) > 3) grey_out(buyshieldbutton);
}

const platform::Bindings& powerups::bindings() {
    static const platform::Bindings b = platform::BindingsOf<powerups>()
                                            .field("mainmenu", &powerups::mainmenu)
                                            .field("shop", &powerups::shop)
                                            .field("magnetstars", &powerups::magnetstars)
                                            .field("booststars", &powerups::booststars)
                                            .field("sheildstar", &powerups::sheildstar)
                                            .field("buymagnetbutton", &powerups::buymagnetbutton)
                                            .field("buyboostbutton", &powerups::buyboostbutton)
                                            .field("buyshieldbutton", &powerups::buyshieldbutton)
                                            .field("coinsendpanel", &powerups::coinsendpanel)
                                            .operation<&powerups::clickonshopbutton>()
                                            .operation<&powerups::clickonbackfromshoping>()
                                            .operation<&powerups::clickonbuymagnet>()
                                            .operation<&powerups::clickonbuyboost>()
                                            .operation<&powerups::clickonbuyshield>()
                                            .operation<&powerups::clickonwxitfromcoinsend>();
    return b;
}
