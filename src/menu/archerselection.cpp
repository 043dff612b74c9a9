/*
 * Drives the panel from HorseIndex, the entry being browsed, and the prefs, which hold the coins,
 * the ownership flags and the chosen entry. SelectHorse changes the coat and calls UpdateSpec,
 * which fills in the texts and bars and ends in UnlockHorse to pick the button. Buy and
 * SelectCurrent act on HorseIndex, so the entry must be shown before either is called. Both write
 * the prefs before UnlockHorse reads them back, so the buttons follow the stored state.
 */
#include "menu/archerselection.h"

#include <string>

#include "core/prefskeys.h"
#include "platform/prefs.h"

namespace {

// "HORSEUNLOCKED" followed by the entry index in decimal: entry 12 is "HORSEUNLOCKED12".
std::string unlock_key(int n) {
    return std::string(keys::HORSEUNLOCKED) + std::to_string(n);
}

void set_active(platform::SceneObject* o, bool active) {
    if (o) o->set_active(active);
}

}  // namespace

// SelectHorse must run before Buy, which takes its entry from HorseIndex. FIRSTTIME is set
// whatever the outcome of Buy, so this purchase is attempted once.
void ArcherSelection::on_first_frame() {
    Instance = this;
    prefs().set_int(keys::ARCHERUNLOCK0, 1);
    SelectHorse(prefs().get_int(keys::ARCHER));
    if (prefs().get_int(keys::FIRSTTIME) == 0) {
        // Entry 0 costs nothing, so a fresh install owns it from here on.
        Buy();
        prefs().set_int(keys::FIRSTTIME, 1);
    }
}

void ArcherSelection::on_destroy() {
    // If a later instance has taken over Instance, destroying this one must not clear it.
    if (Instance == this) Instance = nullptr;
}

bool ArcherSelection::known(int n) const {
    // A stored choice outside the catalogue (a damaged save) shows nothing rather than reading
    // past the list.
    return n >= 0 && static_cast<std::size_t>(n) < Archers.size();
}

// Checks n against horsecolor itself, a separate list from Archers that may be shorter or hold
// nulls. HorseIndex and the prefs stay untouched, which lets Back use this to undo a preview.
void ArcherSelection::show_look(int n) {
    if (n < 0 || static_cast<std::size_t>(n) >= horsecolor.size() || !horsecolor[n]) return;
    const platform::Texture* look = horsecolor[static_cast<std::size_t>(n)]->main_texture;
    for (auto* part : horse)
        if (part && !part->materials.empty()) part->materials[0].main_texture = look;
}

void ArcherSelection::SelectHorse(int n) {
    if (!known(n)) return;
    HorseIndex = n;
    show_look(n);
    UpdateSpec(n);
}

// Sets HorseIndex itself because OnClickHorseSelection calls it without SelectHorse, and
// UnlockHorse reads it at the end.
void ArcherSelection::UpdateSpec(int n) {
    if (!known(n)) return;
    HorseIndex = n;
    // The leading :: reaches the struct; inside the class, plain Archer is the SceneObject
    // pointer.
    const ::Archer& a = Archers[static_cast<std::size_t>(n)];
    if (NameText) NameText->set_text(a.name);
    if (PriceText) PriceText->set_text(std::to_string(a.Price));
    if (speed) speed->fill_amount = a.speed / 1000;
    if (power) power->fill_amount = a.power / 1000;
    UnlockHorse();
}

// Compares the browsed entry's ownership u with the chosen entry c. With entry 3 owned and entry 0
// chosen, the select button shows; once 3 is chosen, SelectedButton replaces it. A flag other than
// 0 or 1 leaves all four objects as they were.
void ArcherSelection::UnlockHorse() {
    const int u = prefs().get_int(unlock_key(HorseIndex));
    const int c = prefs().get_int(keys::ARCHER);
    if (u == 1 && c != HorseIndex) {  // owned
        set_active(BuyButton, false);
        set_active(SelectButton, true);
        set_active(SelectedButton, false);
        set_active(LockeImg, false);
    } else if (u == 1) {  // chosen
        set_active(BuyButton, false);
        set_active(SelectButton, false);
        set_active(SelectedButton, true);
        set_active(LockeImg, false);
        prefs().set_int(keys::ARCHER, HorseIndex);
    } else if (u == 0) {  // locked
        set_active(BuyButton, true);
        set_active(SelectButton, false);
        set_active(SelectedButton, false);
        set_active(LockeImg, true);
    }
}

// A balance equal to the price is enough: 500 coins at a price of 500 leave 0. Buying does not
// choose the entry, so UnlockHorse then offers the select button unless the entry is already the
// stored choice.
void ArcherSelection::Buy() {
    if (!known(HorseIndex)) return;
    const int price = Archers[static_cast<std::size_t>(HorseIndex)].Price;
    const int balance = prefs().get_int(keys::totalcoins);
    if (balance >= price) {
        prefs().set_int(keys::totalcoins, balance - price);
        prefs().set_int(unlock_key(HorseIndex), 1);
        UnlockHorse();
    } else {
        // A refused purchase writes 0: the card offers the buy button from then on.
        set_active(NotEnoughCoins, true);
        prefs().set_int(unlock_key(HorseIndex), 0);
    }
}

// The choice is written first because UnlockHorse compares against it; in the other order the
// select button would stay up.
void ArcherSelection::SelectCurrent() {
    prefs().set_int(keys::ARCHER, HorseIndex);
    UnlockHorse();
}

// Uses UpdateSpec rather than SelectHorse: texts, bars and buttons return to the chosen entry
// while the coat is left alone.
void ArcherSelection::OnClickHorseSelection() {
    UpdateSpec(prefs().get_int(keys::ARCHER));
    for (auto* o : {Archer, HorseSdle, Strips, Reins, Mask}) set_active(o, false);
}

void ArcherSelection::Back() {
    // A browsed but unchosen look is undone.
    show_look(prefs().get_int(keys::ARCHER));
    for (auto* o : {Archer, HorseSdle, Strips, Reins, Mask}) set_active(o, true);
}

const platform::Bindings& ArcherSelection::bindings() {
    static const platform::Bindings b = platform::BindingsOf<ArcherSelection>()
                                            .field("horsecolor", &ArcherSelection::horsecolor)
                                            .field("horse", &ArcherSelection::horse)
                                            .field("NameText", &ArcherSelection::NameText)
                                            .field("PriceText", &ArcherSelection::PriceText)
                                            .field("speed", &ArcherSelection::speed)
                                            .field("power", &ArcherSelection::power)
                                            .field("BuyButton", &ArcherSelection::BuyButton)
                                            .field("SelectButton", &ArcherSelection::SelectButton)
                                            .field("SelectedButton", &ArcherSelection::SelectedButton)
                                            .field("LockeImg", &ArcherSelection::LockeImg)
                                            .field("NotEnoughCoins", &ArcherSelection::NotEnoughCoins)
                                            .field("Archer", &ArcherSelection::Archer)
                                            .field("HorseSdle", &ArcherSelection::HorseSdle)
                                            .field("Strips", &ArcherSelection::Strips)
                                            .field("Reins", &ArcherSelection::Reins)
                                            .field("Mask", &ArcherSelection::Mask)
                                            .operation<&ArcherSelection::SelectHorse>()
                                            .operation<&ArcherSelection::Buy>()
                                            .operation<&ArcherSelection::SelectCurrent>();
    return b;
}
