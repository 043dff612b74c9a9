#pragma once
// Navigation of the main menu: pop-up panels that slide in over the menu, the two steps before a
// run (horse selection, then scene selection), the exit confirmation, the loading panel, and the
// menu's small buttons (adverts, leaderboard, web links, the click sound). Keeps the coin, gem and
// best-distance labels current, and sets up a fresh install's store before anything is bought.

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/audio.h"
#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/ui.h"

class MenuManager : public platform::Behaviour {
public:
    // The fields and operations a scene file may set and call.
    static const platform::Bindings& bindings();
    // Set with the scene.
    platform::SceneObject* MainMenuPanel = nullptr;
    platform::SceneObject* HorseSelectionPanel = nullptr;
    platform::SceneObject* SceneSelectionPanel = nullptr;
    platform::SceneObject* ExitPanel = nullptr;
    platform::SceneObject* LoadingPanel = nullptr;
    platform::Text* Coinstext = nullptr;
    platform::Text* Gemstext = nullptr;
    platform::Text* Besttext = nullptr;  // "BEST DISTANCE  " and the stored best
    const platform::AudioClip* UiSplash = nullptr;
    platform::AudioSource* aud = nullptr;  // the object's own source, found on the first frame

    static inline MenuManager* Instance = nullptr;

    // Slides: 0.2 s each, pop-ups travel 4 screen widths.
    static constexpr float kSlideSeconds = 0.2f;
    static constexpr float kInterstitialDelay = 0.1f;

    void Open_PopUpPanel(platform::SceneObject& panel);
    void Close_PopUpPanel(platform::SceneObject& panel);
    void Select();
    void Back();
    void LoadScene(std::string name);
    void ShowInt();
    void RewardedAd();
    void ShowLB_UI();
    void Link(const std::string& url);
    void MoreLink(const std::string& url);
    void Yes();
    void PlaySpashSound();

private:
    // Pop-ups on their way: the one waiting for the main menu to slide out before it slides in,
    // and those closing. Shared with the slides' completions, which may outlive this script.
    struct PopUpMoves {
        std::uint32_t opening = 0;
        std::set<std::uint32_t> closing;
    };
    // A new open or close settles every other pop-up still on its way: it is switched off at once.
    void settle_other_moves(std::uint32_t panel);

    std::shared_ptr<PopUpMoves> moves_ = std::make_shared<PopUpMoves>();

    void on_create() override;
    void on_first_frame() override;
    void on_frame() override;
    void on_destroy() override;
    int screen_width() const;
};
