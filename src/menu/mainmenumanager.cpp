/*
 * Opens, browses, sells and closes three shop screens that share one pattern. An opening handler
 * shows an entry, swaps the menu for the screen and hides the locks of owned items; a buy handler
 * charges through buy, then refreshes the locks and normally shows the new item. buy and
 * checklocks serve all three families and find ownership in the prefs by the family word. Horses
 * differ in that showing one also stores it as the choice, while bows and arrows start again at
 * entry 0 on each opening.
 */
#include "menu/mainmenumanager.h"

#include <string>

#include "core/prefskeys.h"
#include "platform/log.h"
#include "platform/prefs.h"

namespace {

// Every scene pointer defaults to null, so one the scene leaves unset is skipped here instead of
// being dereferenced.
void set_active(platform::SceneObject* o, bool active) {
    if (o) o->set_active(active);
}

// The stat bars: the only per-item data of the shop's own. Arrow entry 7 passes 8.5 on purpose:
// the bar's range ends at 1, so it shows full.
constexpr float kUpperBow[8] = {0.2f, 0.4f, 0.3f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
constexpr float kLowerBow[8] = {0.3f, 0.4f, 0.6f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
constexpr float kArrow[8] = {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.65f, 0.7f, 8.5f};

// The index arrives from scene buttons and goes straight into arrays of eight, whose operator[]
// makes no range check, so the selection handlers test it here first.
bool in_catalogue(int i) {
    return i >= 0 && i < 8;
}

// Entry i (1..7) of a family is owned under the family word followed by i + 1.
std::string ownership_key(std::string_view family, int entry) {
    // Entry 1 of "horse" gives "horse2" and entry 7 of "bow" gives "bow8". The buy handlers and
    // checklocks start at entry 1, so no key is made for entry 0. The view is copied into a string
    // first so that the number can be appended.
    return std::string(family) + std::to_string(entry + 1);
}

}  // namespace

// Stores 0 when no choice exists yet, then shows the stored horse, so the preview wears the right
// coat before the shop is first opened. A stored index outside 0 to 7 is ignored by
// clickonhorseselection and leaves the scene's own look.
void mainmenumanager::on_create() {
    if (!prefs().has_key(keys::horseselected)) prefs().set_int(keys::horseselected, 0);
    clickonhorseselection(prefs().get_int(keys::horseselected));
}

// ---- horses ----

void mainmenumanager::clickonhorseselectionbutton() {
    set_active(totalgems, true);
    set_active(totalcoins, true);
    // Shows the stored horse again, so that name, description and coat agree with the choice when
    // the panel is switched on.
    clickonhorseselection(prefs().get_int(keys::horseselected));
    log().info(std::to_string(prefs().get_int(keys::horsebought)));
    set_active(horseselection, true);
    set_active(mainmenu, false);
    checkhorselock();
}

// Showing a horse is choosing it: the index goes into the prefs at once, with no separate
// confirming step. An index out of range changes neither the display nor the stored choice.
void mainmenumanager::clickonhorseselection(int i) {
    if (!in_catalogue(i)) return;
    for (int j = 0; j < 8; ++j) {
        set_active(horsenames[j], j == i);
        set_active(horsedescription[j], j == i);
        // True for a single j, so the choice is written once per call.
        if (j == i) prefs().set_int(keys::horseselected, i);
    }
    for (auto* part : horse)
        if (part && !part->materials.empty()) part->materials[0].main_texture = horseimages[i];
}

// Here i is the catalogue index itself, 1 to 7, unlike the bow and arrow handlers, which take a
// number one higher. Entry 0 is not for sale.
void mainmenumanager::clickonbuyhorsebutton(int i) {
    log().info("horse bought is" + std::to_string(prefs().get_int(keys::horsebought)));
    if (i < 1 || i > 7) return;
    // On refusal buy has already put up the panel for too few coins, so locks and display stay as
    // they are.
    if (!buy("horse", i, horsecoinend, horseselectionbackbutton)) return;
    checkhorselock();
    // Buying "horse2" leaves the choice alone; every other purchase shows, and so chooses, the
    // bought horse.
    clickonhorseselection(i == 1 ? prefs().get_int(keys::horseselected) : i);
}

void mainmenumanager::checkhorselock() {
    checklocks("horse", horselock);
}

// Mirrors the opening handler. The horse shown last stays chosen, since clickonhorseselection has
// already stored it.
void mainmenumanager::clickonhorseselectionback() {
    set_active(totalgems, false);
    set_active(totalcoins, false);
    set_active(mainmenu, true);
    set_active(horseselection, false);
}

// Undoes the two switches buy makes on refusal; until then the back button of the horse screen
// stays hidden.
void mainmenumanager::clickonhorsecoinsendback() {
    set_active(horseselectionbackbutton, true);
    set_active(horsecoinend, false);
}

// ---- bows ----

void mainmenumanager::clickonbOWselectionbutton() {
    set_active(totalgems, true);
    set_active(totalcoins, true);
    // The bow screen has its own camera and display object. clickonbowselectionback switches both
    // off and the menu camera on again, so a change to one handler needs its counterpart in the
    // other.
    set_active(mainmenucam, false);
    set_active(bowselectioncamera, true);
    set_active(bowselectionobject, true);
    // No bow choice is stored, so the screen opens on entry 0 each time.
    clickonbowselection(0);
    log().info(std::to_string(prefs().get_int(keys::bowbought)));
    set_active(bowselction, true);
    set_active(mainmenu, false);
    checkbowlock();
}

// Changes only what is shown and writes no prefs. bows and bowsinhand are switched in step, so
// index i must mean the same bow in both arrays.
void mainmenumanager::clickonbowselection(int i) {
    if (!in_catalogue(i)) return;
    for (int j = 0; j < 8; ++j) {
        set_active(bows[j], j == i);
        set_active(bowsinhand[j], j == i);
    }
    if (upperbow) upperbow->set_value(kUpperBow[i]);
    if (lowerbow) lowerbow->set_value(kLowerBow[i]);
}

// number counts from 1, so it is one above the catalogue index: 2 buys entry 1, stores "bow2" and
// shows bows[1]. Number 1 is turned away because entry 0 is not sold, and 8 is the last entry.
void mainmenumanager::clickonbuybowbutton(int number) {
    log().info("bow bought is" + std::to_string(prefs().get_int(keys::bowbought)));
    if (number < 2 || number > 8) return;
    if (!buy("bow", number - 1, bowselectioncoinend, bowselectionbackbutton)) return;
    // Has to follow buy, because the lock disappears only once the ownership key reads 1.
    checkbowlock();
    clickonbowselection(number - 1);
}

void mainmenumanager::checkbowlock() {
    checklocks("bow", bowlock);
}

void mainmenumanager::clickonbowselectionback() {
    set_active(totalgems, false);
    set_active(totalcoins, false);
    set_active(mainmenucam, true);
    set_active(bowselectioncamera, false);
    set_active(bowselectionobject, false);
    set_active(mainmenu, true);
    set_active(bowselction, false);
}

// Brings back the way out of the bow screen that buy hid when it refused the purchase.
void mainmenumanager::clickoBowcoinsendback() {
    set_active(bowselectionbackbutton, true);
    set_active(bowselectioncoinend, false);
}

// ---- arrows ----

void mainmenumanager::clickonARROWselectionbutton() {
    set_active(totalgems, true);
    set_active(totalcoins, true);
    // Same camera swap as for the bows, with the arrow camera and display object;
    // clickonarrowselectionback reverses it.
    set_active(mainmenucam, false);
    set_active(arrowselectioncamera, true);
    set_active(arrowselectionobject, true);
    clickonarrowselection(0);
    set_active(arrowselection, true);
    set_active(mainmenu, false);
    checkarrowlock();
}

// arrows and quiver share one index, as the two bow arrays do, and nothing is stored.
void mainmenumanager::clickonarrowselection(int i) {
    if (!in_catalogue(i)) return;
    for (int j = 0; j < 8; ++j) {
        set_active(arrows[j], j == i);
        set_active(quiver[j], j == i);
    }
    // Both bars read the same table, unlike the bows with their two: entry 5 sets each to 0.65.
    if (upperarrow) upperarrow->set_value(kArrow[i]);
    if (lowerslider) lowerslider->set_value(kArrow[i]);
}

// Numbered like the bows: 4 buys entry 3, stores "arrow4" and shows arrows[3].
void mainmenumanager::clickonbuyarrowbutton(int number) {
    if (number < 2 || number > 8) return;
    if (!buy("arrow", number - 1, arrowcoinend, arrowselectionbackbutton)) return;
    checkarrowlock();
    clickonarrowselection(number - 1);
}

void mainmenumanager::checkarrowlock() {
    checklocks("arrow", arrowlock);
}

void mainmenumanager::clickonarrowselectionback() {
    set_active(totalgems, false);
    set_active(totalcoins, false);
    set_active(arrowselectionobject, false);
    set_active(mainmenu, true);
    set_active(arrowselection, false);
    set_active(mainmenucam, true);
    set_active(arrowselectioncamera, false);
}

// Closes the refusal panel and gives back the button that leaves the arrow screen.
void mainmenumanager::clickonarrowcoinsendback() {
    set_active(arrowselectionbackbutton, true);
    set_active(arrowcoinend, false);
}

// ---- shared ----

bool mainmenumanager::buy(std::string_view family, int entry, platform::SceneObject* coinend,
                          platform::SceneObject* back) {
    // Exactly 500 coins pass and leave 0. With fewer, nothing is stored: coinend opens and the
    // screen's back button is hidden, so the player leaves through the panel, whose own handler
    // restores the button.
    if (prefs().get_int(keys::totalcoins) < kPrice) {
        set_active(coinend, true);
        set_active(back, false);
        return false;
    }
    // Owned or not, a purchase charges: the layout decides what can be pressed.
    prefs().set_int(keys::totalcoins, prefs().get_int(keys::totalcoins) - kPrice);
    // The caller refreshes locks and display after a true result; this function touches only the
    // prefs on success.
    prefs().set_int(ownership_key(family, entry), 1);
    return true;
}

// Entry i is tied to locks[i], so "arrow4" set to 1 hides arrowlock[3]; locks[0] is not touched.
// Repeating the call changes nothing further, so it can run after every opening and every
// purchase.
void mainmenumanager::checklocks(std::string_view family, const Objects& locks) {
    // Only ever hidden: an unowned item's lock keeps the state the scene gave it.
    for (int i = 1; i <= 7; ++i)
        if (prefs().get_int(ownership_key(family, i)) == 1) set_active(locks[i], false);
}

// The table is built on the first call and shared by all instances. The strings are the names
// scene files use, odd spellings included, so changing one here without the scenes breaks the
// link. The lock checks are not listed because the handlers call them themselves.
const platform::Bindings& mainmenumanager::bindings() {
    static const platform::Bindings b =
        platform::BindingsOf<mainmenumanager>()
            .field("mainmenu", &mainmenumanager::mainmenu)
            .field("horseselection", &mainmenumanager::horseselection)
            .field("bowselction", &mainmenumanager::bowselction)
            .field("arrowselection", &mainmenumanager::arrowselection)
            .field("mainmenucam", &mainmenumanager::mainmenucam)
            .field("bowselectioncamera", &mainmenumanager::bowselectioncamera)
            .field("arrowselectioncamera", &mainmenumanager::arrowselectioncamera)
            .field("bowselectionobject", &mainmenumanager::bowselectionobject)
            .field("arrowselectionobject", &mainmenumanager::arrowselectionobject)
            .field("horseselectionbackbutton", &mainmenumanager::horseselectionbackbutton)
            .field("bowselectionbackbutton", &mainmenumanager::bowselectionbackbutton)
            .field("arrowselectionbackbutton", &mainmenumanager::arrowselectionbackbutton)
            .field("horsecoinend", &mainmenumanager::horsecoinend)
            .field("bowselectioncoinend", &mainmenumanager::bowselectioncoinend)
            .field("arrowcoinend", &mainmenumanager::arrowcoinend)
            .field("totalcoins", &mainmenumanager::totalcoins)
            .field("totalgems", &mainmenumanager::totalgems)
            .field("horsenames", &mainmenumanager::horsenames)
            .field("horsedescription", &mainmenumanager::horsedescription)
            .field("horseimages", &mainmenumanager::horseimages)
            .field("horse", &mainmenumanager::horse)
            .field("horselock", &mainmenumanager::horselock)
            .field("bowlock", &mainmenumanager::bowlock)
            .field("arrowlock", &mainmenumanager::arrowlock)
            .field("bows", &mainmenumanager::bows)
            .field("bowsinhand", &mainmenumanager::bowsinhand)
            .field("arrows", &mainmenumanager::arrows)
            .field("quiver", &mainmenumanager::quiver)
            .field("upperbow", &mainmenumanager::upperbow)
            .field("lowerbow", &mainmenumanager::lowerbow)
            .field("upperarrow", &mainmenumanager::upperarrow)
            .field("lowerslider", &mainmenumanager::lowerslider)
            .operation<&mainmenumanager::clickonhorseselectionbutton>()
            .operation<&mainmenumanager::clickonhorseselection>()
            .operation<&mainmenumanager::clickonbuyhorsebutton>()
            .operation<&mainmenumanager::clickonhorseselectionback>()
            .operation<&mainmenumanager::clickonhorsecoinsendback>()
            .operation<&mainmenumanager::clickonbOWselectionbutton>()
            .operation<&mainmenumanager::clickonbowselection>()
            .operation<&mainmenumanager::clickonbuybowbutton>()
            .operation<&mainmenumanager::clickonbowselectionback>()
            .operation<&mainmenumanager::clickoBowcoinsendback>()
            .operation<&mainmenumanager::clickonARROWselectionbutton>()
            .operation<&mainmenumanager::clickonarrowselection>()
            .operation<&mainmenumanager::clickonbuyarrowbutton>()
            .operation<&mainmenumanager::clickonarrowselectionback>()
            .operation<&mainmenumanager::clickonarrowcoinsendback>();
    return b;
}
