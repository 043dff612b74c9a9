// The one table of keys and buttons names each the way its backend's events do: a name that is
// not SDL's or the DOM's would leave that key doing nothing, with no error anywhere.

#include "backends/screen/bindings.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Bindings, TheWindowsNamesAreSdlsOwn) {
    for (const auto& b : screen::bindings()) {
        if (!b.desktop.empty()) {
            const std::string name(b.desktop);
            const SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
            EXPECT_NE(k, SDLK_UNKNOWN) << name;
            EXPECT_EQ(SDL_GetKeyName(k), name);
        }
        if (!b.controller.empty()) {
            const std::string name(b.controller);
            const auto button = SDL_GameControllerGetButtonFromString(name.c_str());
            ASSERT_NE(button, SDL_CONTROLLER_BUTTON_INVALID) << name;
            EXPECT_EQ(SDL_GameControllerGetStringForButton(button), name);
        }
    }
}

// A key both backends know is the same key on both: its DOM code names the key SDL names.
TEST(Bindings, TheWindowAndThePageBindTheSameKeys) {
    for (const auto& b : screen::bindings()) {
        if (b.desktop.empty() || b.page.empty()) continue;
        const std::string desktop(b.desktop), page(b.page);
        EXPECT_TRUE(page == desktop || page == "Key" + desktop || page == "Arrow" + desktop)
            << desktop << " / " << page;
    }
}

TEST(Bindings, NoNameIsBoundTwice) {
    std::set<std::string_view> desktop, page, controller;
    for (const auto& b : screen::bindings()) {
        EXPECT_TRUE(b.desktop.empty() || desktop.insert(b.desktop).second) << b.desktop;
        EXPECT_TRUE(b.page.empty() || page.insert(b.page).second) << b.page;
        EXPECT_TRUE(b.controller.empty() || controller.insert(b.controller).second) << b.controller;
    }
}

}  // namespace
