/*
 * Runs the playing scene from its creation to the way out. Creation picks one of four tracks and
 * fills it with enemies and coins; the first frame starts a countdown, which ends in clickonstart
 * and so starts the score and wakes the rider. From then on on_frame copies the balances, the
 * score and the boost bar to the screen and pays out the coin boost. Score, pause flags and boost
 * state are static values shared with the rider and death code, so a new scene does not reset them
 * by itself.
 */
#include "run/gamemanager.h"

#include "actors/death.h"
#include "ads/googleadmobcontroller.h"
#include "core/counters.h"
#include "core/firstrundefaults.h"
#include "core/prefskeys.h"
#include "core/segmentpopulation.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/time.h"
#include "run/horsecontroller.h"
#include "services/playgamesservices.h"

// Everything placed belongs to the one track drawn: the player's start, the enemies and the coins.
// The coin places have to be gathered first, because the activatecoin methods read those lists;
// called earlier, they would find them empty.
void gamemanager::on_create() {
    time().set_target_frame_rate(60);
    initializearrrays();
    switch (time().random_int(0, 4)) {
        case 0:
            if (player && SpawnPoint1) player->set_position(SpawnPoint1->position());
            oneenemies();
            activatecoin1();
            break;
        case 1:
            if (player && SpawnPoint2) player->set_position(SpawnPoint2->position());
            twoenemies();
            activatecoin2();
            break;
        case 2:
            if (player && SpawnPoint3) player->set_position(SpawnPoint3->position());
            threeenemies();
            activatecointhree();
            break;
        // Takes the draw of 3 and would take any other value too, so the player is given a track
        // whatever is drawn.
        default:
            if (player && SpawnPoint4) player->set_position(SpawnPoint4->position());
            fourenemies();
            activatecoinfour();
            break;
    }
    render().refresh_environment_lighting();
}

// Coin places are bound as one parent object per track and their children listed here. The enemy
// places need no such step: their bound fields are handed to the cloning as they are.
void gamemanager::initializearrrays() {
    onecoin = children_of(trackonecoins);
    twocoin = children_of(tracktwocoins);
    threecoin = children_of(trackthreecoins);
    fourcoin = children_of(trackfourcoins);
}

void gamemanager::oneenemies() {
    clone_at_each(scene(), enemy, trackoneenemies);
}
void gamemanager::twoenemies() {
    clone_at_each(scene(), enemy, tracktwoenemies);
}
void gamemanager::threeenemies() {
    clone_at_each(scene(), enemy, trackthreeenemies);
}
void gamemanager::fourenemies() {
    clone_at_each(scene(), enemy, trackfourenemies);
}
void gamemanager::activatecoin1() {
    clone_at_each(scene(), coin, onecoin);
}
void gamemanager::activatecoin2() {
    clone_at_each(scene(), coin, twocoin);
}
void gamemanager::activatecointhree() {
    clone_at_each(scene(), coin, threecoin);
}
void gamemanager::activatecoinfour() {
    clone_at_each(scene(), coin, fourcoin);
}

void gamemanager::on_first_frame() {
    start_routine(CountDownToStart());
    // Usually the menu has written them already; a run started straight from the command line
    // finds the marker missing and writes them here.
    write_first_run_defaults(prefs());
}

// With CountDownTime at 3 the text shows 3, 2 and 1 for a second each, then "GO!" as the run
// starts, and is hidden a second later. At 0 or below the run starts at once. The field itself is
// counted down, so it is 0 afterwards. A scene without the text still waits the same time.
platform::Routine gamemanager::CountDownToStart() {
    while (CountDownTime > 0) {
        if (CountDownText) CountDownText->set_text(std::to_string(CountDownTime));
        co_await platform::wait_seconds(1);
        --CountDownTime;
    }
    if (CountDownText) CountDownText->set_text("GO!");
    clickonstart();
    co_await platform::wait_seconds(1);
    if (CountDownText) CountDownText->object().set_active(false);
}

void gamemanager::clickonstart() {
    // The score is static and still holds the last run's value, so it is cleared before the first
    // tick can add to it.
    score = 0;
    // This first tick counts only if scorepause is already clear: after a death, or leaving from
    // the pause panel, it is still set, so that run's first tick adds nothing.
    scorefun();
    horsecontroller::scorepause = false;
    if (mainmenucamera) mainmenucamera->set_active(false);
    if (gameplaycamera) gameplaycamera->set_active(true);
    if (horse) horse->set_bool("start", true);
    if (gameplay) gameplay->set_active(true);
    if (man) man->set_bool("start", true);
    // The rider's controller is switched on 0.15 s after the cameras and the animations, so it
    // takes no part in the run until then.
    invoke<&gamemanager::activate>(0.15f);
}

void gamemanager::scorefun() {
    // Ten ticks a second give about 10 points, so 30 s of riding is worth about 300. While
    // scorepause is set the ticks go on without counting, which is why a resume has only to clear
    // the flag. At the largest value the score stays there instead of wrapping round.
    if (!horsecontroller::scorepause) score = saturating_add(score, 1);
    invoke<&gamemanager::scorefun>(0.1f);  // the chain runs until the scene goes
}

void gamemanager::activate() {
    // A scene without a player, or a player without the controller, is passed over quietly.
    if (!player) return;
    if (auto* rider = player->get<horsecontroller>()) rider->set_enabled(true);
}

void gamemanager::on_frame() {
    auto& p = prefs();
    // The balances are read from the saved values each frame, so a change made anywhere shows
    // without a message to this class. They are read before the payout below, so a coin paid in
    // this frame is seen in the next.
    const std::string coins = std::to_string(p.get_int(keys::totalcoins));
    const std::string gems = std::to_string(p.get_int(keys::totalgems));
    if (gameplaycoins) gameplaycoins->set_text(coins);
    if (totalcoins) totalcoins->set_text(coins);
    if (totalgems) totalgems->set_text(gems);
    if (StuckPanelGems) StuckPanelGems->set_text(gems);
    if (scoretext) scoretext->set_text(std::to_string(score));
    // death::fillamount is the value that counts; the bar is a copy, renewed here every frame.
    if (coinbar) coinbar->fill_amount = death::fillamount;

    // The payout counts rendered frames, so it goes on while the game is paused.
    if (time().frame_count() % interval != 0 || !death::coinboost) return;
    // Each turn pays one coin and takes 0.02 off the bar, so a full bar of 1 is worth about 50
    // coins, give or take one for float rounding. A turn comes every `interval` frames, which must
    // not be 0, since it divides the frame count.
    if (death::fillamount > 0) {
        if (coinboost) coinboost->set_active(true);
        // Lowered along with the shared value so that the bar is right in this frame too, having
        // been copied before the payout.
        if (coinbar) coinbar->fill_amount -= 0.02f;
        death::fillamount -= 0.02f;
        add_to_key(p, keys::totalcoins, 1);
    } else {
        // The boost ends on the turn after the one that emptied the bar. The fill is left as it is
        // and may lie a little below 0.
        death::coinboost = false;
        if (coinboost) coinboost->set_active(false);
    }
}

// Sets five things that clickonresume puts back one by one: the score flag, the swipe flag, the
// two panels and the time scale. Whatever is added to one of the two needs its counterpart in the
// other.
void gamemanager::clickonpause() {
    horsecontroller::scorepause = true;
    // Swipes wait too: a drag across the pause panel's buttons must not steer the rider.
    horsecontroller::paused = true;
    if (pausepanel) pausepanel->set_active(true);
    if (gameplay) gameplay->set_active(false);
    time().set_scale(0);
}

void gamemanager::clickonresume() {
    horsecontroller::scorepause = false;
    horsecontroller::paused = false;
    // Back to normal speed, whatever the scale was before the pause.
    time().set_scale(1);
    if (pausepanel) pausepanel->set_active(false);
    if (gameplay) gameplay->set_active(true);
}

void gamemanager::MainMenu() {
    // The scene is asked for by name and loads in the background, so the loading panel and the ad
    // come up while this one is still there. Without an ad controller the way to the menu is the
    // same.
    scene().load_async("Menu");
    if (LoadingPanel) LoadingPanel->set_active(true);
    if (GoogleAdMobController::Instance) GoogleAdMobController::Instance->ShowInterstitialAd();
}

void gamemanager::clickonrestart() {
    if (LoadingPanel) LoadingPanel->set_active(true);
    // A pause leaves the scale at 0, so it is put back before the scene is loaded again. The score
    // flag is not touched here: clickonstart clears it once the new countdown is over.
    time().set_scale(1);
    // Reloads whichever scene is active, so the restart does not depend on a scene's name.
    scene().load_async(scene().active_name());
    if (GoogleAdMobController::Instance) GoogleAdMobController::Instance->ShowInterstitialAd();
}

void gamemanager::clickonrateus() {
    // The path begins with its own slash, so storeaddress has to be given without one at its end.
    app().open_url(storeaddress + "/store/apps/details?id=" + packagename);
}

void gamemanager::ShowLB() {
    if (PlayGamesServices::instance) PlayGamesServices::instance->ShowLeaderBoardUI();
}

void gamemanager::clickonquityes() {
    app().quit();
}

// Nothing to do for this answer, but bindings() lists it as an operation, so it has to exist.
void gamemanager::clickonquitno() {}

// The button names the state it shows, not what a press does: pressing "on" mutes the sound and
// puts the "off" button in its place. The choice is not written to the saved values here.
void gamemanager::clickonsoundon() {
    if (soundonbutton) soundonbutton->set_active(false);
    if (soundoffbutton) soundoffbutton->set_active(true);
    audio().set_volume(0);
}

// The reverse of clickonsoundon: full volume, and the "on" button back.
void gamemanager::clickonsoundoff() {
    if (soundonbutton) soundonbutton->set_active(true);
    if (soundoffbutton) soundoffbutton->set_active(false);
    audio().set_volume(1);
}

const platform::Bindings& gamemanager::bindings() {
    // Built at the first call and shared by all instances afterwards. The strings are the names
    // the fields are known by outside the class, so a member can be renamed as long as its string
    // stays. Members such as `interval` and the gathered coin lists are left out and cannot be set
    // this way.
    static const platform::Bindings b = platform::BindingsOf<gamemanager>()
                                            .field("horse", &gamemanager::horse)
                                            .field("man", &gamemanager::man)
                                            .field("player", &gamemanager::player)
                                            .field("mainmenucamera", &gamemanager::mainmenucamera)
                                            .field("gameplaycamera", &gamemanager::gameplaycamera)
                                            .field("gameplay", &gamemanager::gameplay)
                                            .field("pausepanel", &gamemanager::pausepanel)
                                            .field("LoadingPanel", &gamemanager::LoadingPanel)
                                            .field("totalcoins", &gamemanager::totalcoins)
                                            .field("totalgems", &gamemanager::totalgems)
                                            .field("scoretext", &gamemanager::scoretext)
                                            .field("StuckPanelGems", &gamemanager::StuckPanelGems)
                                            .field("enemy", &gamemanager::enemy)
                                            .field("trackoneenemies", &gamemanager::trackoneenemies)
                                            .field("tracktwoenemies", &gamemanager::tracktwoenemies)
                                            .field("trackthreeenemies", &gamemanager::trackthreeenemies)
                                            .field("trackfourenemies", &gamemanager::trackfourenemies)
                                            .field("gameplaycoins", &gamemanager::gameplaycoins)
                                            .field("trackonecoins", &gamemanager::trackonecoins)
                                            .field("tracktwocoins", &gamemanager::tracktwocoins)
                                            .field("trackthreecoins", &gamemanager::trackthreecoins)
                                            .field("trackfourcoins", &gamemanager::trackfourcoins)
                                            .field("coinbar", &gamemanager::coinbar)
                                            .field("coinboost", &gamemanager::coinboost)
                                            .field("soundonbutton", &gamemanager::soundonbutton)
                                            .field("soundoffbutton", &gamemanager::soundoffbutton)
                                            .field("coin", &gamemanager::coin)
                                            .field("SpawnPoint1", &gamemanager::SpawnPoint1)
                                            .field("SpawnPoint2", &gamemanager::SpawnPoint2)
                                            .field("SpawnPoint3", &gamemanager::SpawnPoint3)
                                            .field("SpawnPoint4", &gamemanager::SpawnPoint4)
                                            .field("CountDownTime", &gamemanager::CountDownTime)
                                            .field("CountDownText", &gamemanager::CountDownText)
                                            .field("storeaddress", &gamemanager::storeaddress)
                                            .field("packagename", &gamemanager::packagename)
                                            .operation<&gamemanager::clickonstart>()
                                            .operation<&gamemanager::clickonpause>()
                                            .operation<&gamemanager::clickonresume>()
                                            .operation<&gamemanager::MainMenu>()
                                            .operation<&gamemanager::clickonrestart>()
                                            .operation<&gamemanager::clickonrateus>()
                                            .operation<&gamemanager::ShowLB>()
                                            .operation<&gamemanager::clickonquityes>()
                                            .operation<&gamemanager::clickonquitno>()
                                            .operation<&gamemanager::clickonsoundon>()
                                            .operation<&gamemanager::clickonsoundoff>();
    return b;
}
