/*
 * Abstract access point that Component::runtime() and SceneObject::runtime() hand to scripts,
 * which then ask it for the facility they need.
 */
#pragma once
// The facilities a running game offers its scripts, one header each.

namespace platform {

// Forward declarations suffice because the accessors return references; code calling into a
// facility must include that facility's own header.
class Time;
class Scene;
class Input;
class Audio;
class Render;
class Ui;
class PrefsStore;
class App;
class Log;
class Physics;
class GameServices;
class Advertising;
class Consent;
class AppServices;
class Tweener;

class Runtime {
public:
    virtual ~Runtime() = default;
    // Accessors return references, so callers have no null to test for.
    virtual Time& time() = 0;
    virtual Scene& scene() = 0;
    virtual Input& input() = 0;
    virtual Audio& audio() = 0;
    virtual Render& render() = 0;
    virtual Ui& ui() = 0;
    virtual PrefsStore& prefs() = 0;
    virtual App& app() = 0;
    virtual Log& log() = 0;
    virtual Physics& physics() = 0;
    virtual GameServices& game_services() = 0;
    virtual Advertising& ads() = 0;
    virtual Consent& consent() = 0;
    virtual AppServices& app_services() = 0;
    virtual Tweener& tweener() = 0;
};

}  // namespace platform
