/*
 * Moves the main menu between its panels and passes its buttons' requests on to the adverts, the
 * leaderboard, the scene loader and the app. A pop-up and the main menu take turns: one slides out
 * fully before the other slides in, chained through tween completions. Opening and closing first
 * settle other pop-ups in motion, then record their own panel's id in the shared move state. Each
 * completion checks that record and gives up when a later call has changed it.
 */
#include "menu/menumanager.h"

#include "ads/googleadmobcontroller.h"
#include "core/firstrundefaults.h"
#include "core/prefskeys.h"
#include "menu/archerselection.h"
#include "platform/app.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "platform/tween.h"
#include "services/playgamesservices.h"

void MenuManager::on_create() {
    Instance = this;
}

void MenuManager::on_destroy() {
    // Another menu may have registered itself before this one goes; its registration must survive,
    // so only this script's own is cleared.
    if (Instance == this) Instance = nullptr;
}

void MenuManager::on_first_frame() {
    time().set_scale(1);
    aud = object().get<platform::AudioSource>();
    // The run writes the same defaults on its first frame; written here first, a fresh install
    // has its 3 gems in the menu, and no level bought before the first ride is reset by the run.
    write_first_run_defaults(prefs());
}

// Reads the saved values anew each frame, so coins spent in the shop show without the shop telling
// this script.
void MenuManager::on_frame() {
    const auto& p = prefs();
    if (Coinstext) Coinstext->set_text(std::to_string(p.get_int(keys::totalcoins)));
    if (Gemstext) Gemstext->set_text(std::to_string(p.get_int(keys::totalgems)));
    if (Besttext) Besttext->set_text("BEST DISTANCE  " + std::to_string(p.get_int(keys::heighestscore)));
}

int MenuManager::screen_width() const {
    return static_cast<int>(ui().screen_width());
}

// Switches off the pop-ups in motion except `panel`, but clears the waiting slide-in even when it
// belongs to `panel`: that is how closing a pop-up cancels its own pending entrance.
void MenuManager::settle_other_moves(std::uint32_t panel) {
    platform::Scene& sc = scene();
    auto settle = [&](std::uint32_t id) {
        if (id == panel) return;
        if (auto* p = sc.find_by_id(id)) {
            tweener().stop(*p);
            p->set_active(false);
        }
    };
    settle(moves_->opening);
    moves_->opening = 0;
    for (std::uint32_t id : moves_->closing) settle(id);
    std::erase_if(moves_->closing, [panel](std::uint32_t id) { return id != panel; });
}

// On a screen 1000 wide the pop-up is parked at x = 4000, the main menu slides to -4000 in 0.2 s,
// and then the pop-up slides to 0 in another 0.2 s.
void MenuManager::Open_PopUpPanel(platform::SceneObject& panel) {
    const float w = static_cast<float>(screen_width());
    const auto id = panel.id();
    platform::Tweener& tw = tweener();
    settle_other_moves(id);
    // Opened again while it closes: the close goes no further, and the panel is not switched off.
    moves_->closing.erase(id);
    tw.stop(panel);
    platform::set_ui_local_position(panel, {4 * w, 0, 0});
    panel.set_active(true);
    if (!MainMenuPanel) return;
    moves_->opening = id;
    // The completion looks the panel up again: a slide's end may come after its scene went.
    platform::Scene& sc = scene();
    tw.move_local_x(*MainMenuPanel, -4 * w, kSlideSeconds, 0, [&tw, &sc, id, moves = moves_] {
        // If pop-up B is opened while A waits, `opening` holds B's id, so a late completion for A
        // does nothing.
        if (moves->opening != id) return;  // closed meanwhile
        moves->opening = 0;
        if (auto* p = sc.find_by_id(id)) tw.move_local_x(*p, 0, kSlideSeconds);
    });
}

// Plays the opening backwards: the pop-up goes out to the right, the main menu returns to 0, and
// only then is the pop-up switched off, so it stays active through both slides.
void MenuManager::Close_PopUpPanel(platform::SceneObject& panel) {
    const float w = static_cast<float>(screen_width());
    const auto id = panel.id();
    const auto menu_id = MainMenuPanel ? MainMenuPanel->id() : 0u;
    platform::Tweener& tw = tweener();
    platform::Scene& sc = scene();
    settle_other_moves(id);
    moves_->closing.insert(id);
    tw.move_local_x(panel, 4 * w, kSlideSeconds, 0, [&tw, &sc, id, menu_id, moves = moves_] {
        // Only looks, without erasing: the mark must last through the menu's slide, so that
        // opening the pop-up again during that slide is still noticed at its end.
        if (!moves->closing.count(id)) return;  // opened again, or settled by a later move
        auto* menu = sc.find_by_id(menu_id);
        if (!menu) return;
        tw.move_local_x(*menu, 0, kSlideSeconds, 0, [&sc, id, moves] {
            if (!moves->closing.erase(id)) return;
            if (auto* p = sc.find_by_id(id)) p->set_active(false);
        });
    });
}

void MenuManager::Select() {
    if (!MainMenuPanel || !HorseSelectionPanel) return;
    // The main menu is slid aside, not switched off, so it stays active beside the horse panel.
    // The first call therefore finds only the menu active and opens horse selection; the next
    // finds both active and moves on to scene selection.
    if (MainMenuPanel->active_self() && !HorseSelectionPanel->active_self()) {
        Open_PopUpPanel(*HorseSelectionPanel);
        if (auto* archers = object().get<ArcherSelection>()) archers->OnClickHorseSelection();
    } else if (HorseSelectionPanel->active_self() && MainMenuPanel->active_self()) {
        HorseSelectionPanel->set_active(false);
        if (SceneSelectionPanel) SceneSelectionPanel->set_active(true);
    }
}

// Tests the innermost step first. The main menu stays active behind the other panels, so testing
// it earlier would bring up the exit panel from every step.
void MenuManager::Back() {
    // The first rule that matches, and only that one.
    if (SceneSelectionPanel && SceneSelectionPanel->active_self()) {
        SceneSelectionPanel->set_active(false);
        if (HorseSelectionPanel) HorseSelectionPanel->set_active(true);
    } else if (HorseSelectionPanel && HorseSelectionPanel->active_self()) {
        if (auto* archers = object().get<ArcherSelection>()) archers->Back();
        Close_PopUpPanel(*HorseSelectionPanel);
    } else if (MainMenuPanel && MainMenuPanel->active_self()) {
        if (ExitPanel) Open_PopUpPanel(*ExitPanel);
    }
}

// The loading panel goes up before the load starts, and the advert is asked for 0.1 s later,
// without waiting for the load to finish.
void MenuManager::LoadScene(std::string name) {
    if (LoadingPanel) LoadingPanel->set_active(true);
    scene().load_async(std::move(name));
    invoke<&MenuManager::ShowInt>(kInterstitialDelay);
}

void MenuManager::ShowInt() {
    if (GoogleAdMobController::Instance) GoogleAdMobController::Instance->ShowInterstitialAd();
}

void MenuManager::RewardedAd() {
    if (GoogleAdMobController::Instance) GoogleAdMobController::Instance->ShowRewardedAd();
}

void MenuManager::ShowLB_UI() {
    if (PlayGamesServices::instance) PlayGamesServices::instance->ShowLeaderBoardUI();
}

void MenuManager::Link(const std::string& url) {
    app().open_url(url);
}

void MenuManager::MoreLink(const std::string& url) {
    app().open_url(url);
}

void MenuManager::Yes() {
    app().quit();
}

// Silent until the first frame has found the source, and afterwards too if the object has none.
void MenuManager::PlaySpashSound() {
    if (aud) aud->play_one_shot(UiSplash, 1);
}

const platform::Bindings& MenuManager::bindings() {
    static const platform::Bindings b = platform::BindingsOf<MenuManager>()
                                            .field("MainMenuPanel", &MenuManager::MainMenuPanel)
                                            .field("HorseSelectionPanel", &MenuManager::HorseSelectionPanel)
                                            .field("SceneSelectionPanel", &MenuManager::SceneSelectionPanel)
                                            .field("ExitPanel", &MenuManager::ExitPanel)
                                            .field("LoadingPanel", &MenuManager::LoadingPanel)
                                            .field("Coinstext", &MenuManager::Coinstext)
                                            .field("Gemstext", &MenuManager::Gemstext)
                                            .field("Besttext", &MenuManager::Besttext)
                                            .field("UiSplash", &MenuManager::UiSplash)
                                            .operation<&MenuManager::Open_PopUpPanel>()
                                            .operation<&MenuManager::Close_PopUpPanel>()
                                            .operation<&MenuManager::Select>()
                                            .operation<&MenuManager::Back>()
                                            .operation<&MenuManager::LoadScene>()
                                            .operation<&MenuManager::RewardedAd>()
                                            .operation<&MenuManager::ShowLB_UI>()
                                            .operation<&MenuManager::MoreLink>()
                                            .operation<&MenuManager::Yes>()
                                            .operation<&MenuManager::PlaySpashSound>();
    return b;
}
