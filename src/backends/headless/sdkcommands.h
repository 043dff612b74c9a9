#pragma once
// The scenario commands that stand for what a player does to the outside SDKs: adverts filling
// or failing, an advert watched, closed or clicked, the app going to the background, the consent
// form answered, the dependency check's answer. Each reads its words into an action on the
// stand-ins, applied before the frame it is due in.

#include <functional>
#include <string>
#include <vector>

namespace engine {
class JsonWriter;
}
namespace sdk {
class StandIns;
}

namespace headless {

using SdkAction = std::function<void(sdk::StandIns&)>;

// Each returns what is wrong with the words after the command, or "" with `action` set.
std::string read_ad(const std::vector<std::string>& args, SdkAction& action);
std::string read_app(const std::vector<std::string>& args, SdkAction& action);
std::string read_consent(const std::vector<std::string>& args, SdkAction& action);
std::string read_deps(const std::vector<std::string>& args, SdkAction& action);
// "overlay X Y": the overlay's button at X, Y in canvas units is pressed, as a window's pointer
// presses it (what a replay of a window or a page says for its presses on adverts and the form).
std::string read_overlay(const std::vector<std::string>& args, SdkAction& action);

// The stand-ins' state for a dump: banners, the advert on screen, loads asked for since the last
// dump, the consent form, the dependency checks.
void write_sdk_section(engine::JsonWriter& j, sdk::StandIns& sdks);

}  // namespace headless
