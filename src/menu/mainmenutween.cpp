#include "menu/mainmenutween.h"

#include "platform/tween.h"
#include "platform/ui.h"

void MainMenuTween::on_enable() {
    if (!MenuBtnPanel) return;
    const int w = static_cast<int>(ui().screen_width());
    // The resting place is read anew each time; enabled again while its own slide is pending or
    // moving, the panel is caught somewhere on the way (or still off-screen), and its resting place
    // is where that slide was taking it. The new slide replaces that one.
    platform::Vec3 anchored = platform::ui_local_position(*MenuBtnPanel);
    if (const auto to = tweener().target_x(*MenuBtnPanel)) anchored.x = *to;
    intPos = {anchored.x, anchored.y};
    platform::set_ui_local_position(*MenuBtnPanel, {static_cast<float>(w), 0, 0});
    tweener().move_local_x(*MenuBtnPanel, intPos.x, 0.5f, 0.1f);
}

void MainMenuTween::Play() {
    if (!MenuBtnPanel) return;
    const int w = static_cast<int>(ui().screen_width());
    tweener().move_local_x(*MenuBtnPanel, static_cast<float>(w / 2), 0.5f);
}

const platform::Bindings& MainMenuTween::bindings() {
    static const platform::Bindings b =
        platform::BindingsOf<MainMenuTween>().field("MenuBtnPanel", &MainMenuTween::MenuBtnPanel);
    return b;
}
