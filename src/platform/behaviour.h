#pragma once
// A script object: a component with an enabled flag, lifecycle calls, delayed calls of its own
// operations and routines. The frame order of these calls is written down in docs/frame.md.

#include <string_view>

#include "platform/routine.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace platform {

namespace detail {
// The unqualified name of the member operation F, read from the compiler's own spelling of it.
template <auto F>
constexpr std::string_view operation_name() {
    std::string_view s = __PRETTY_FUNCTION__;
    s = s.substr(s.find("F = "));
    s = s.substr(0, s.find_first_of(";]"));
    return s.substr(s.rfind("::") + 2);
}
}  // namespace detail

class Behaviour : public Component {
public:
    using Thunk = void (*)(Behaviour&);

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled and its object active in hierarchy.
    bool is_active_and_enabled() const;

    // Runs operation F of this script after `seconds` of game time. Dropped if the object goes.
    template <auto F>
    void invoke(float seconds) {
        schedule(seconds, -1.0f, &thunk<F>, detail::operation_name<F>());
    }
    // Runs F after `first` seconds and then every `period` seconds while the object lives.
    template <auto F>
    void invoke_repeating(float first, float period) {
        schedule(first, period, &thunk<F>, detail::operation_name<F>());
    }
    // Starts a routine now: it runs up to its first wait before this returns.
    void start_routine(Routine routine);

    // The facilities of the running game.
    Time& time() const;
    Scene& scene() const;
    Input& input() const;
    Audio& audio() const;
    Render& render() const;
    Ui& ui() const;
    PrefsStore& prefs() const;
    App& app() const;
    Log& log() const;
    GameServices& game_services() const;
    Advertising& ads() const;
    Consent& consent() const;
    AppServices& app_services() const;
    Tweener& tweener() const;

protected:
    virtual void on_create() {}
    virtual void on_enable() {}
    virtual void on_disable() {}
    virtual void on_first_frame() {}
    // The defaults tell the engine that this script has no per-frame work, so it is not called again.
    virtual void on_frame() { wants_frame_ = false; }
    // For a script with nothing to do for a while: its per-frame calls stop from the next one
    // until resume_frame_calls(), after which they come after those of the scripts running then.
    void pause_frame_calls() { wants_frame_ = false; }
    void resume_frame_calls();
    virtual void on_after_frame() { wants_after_frame_ = false; }
    virtual void on_destroy() {}
    virtual void on_app_quit() {}
    virtual void on_trigger_enter(SceneObject& /*other*/) {}
    virtual void on_collision_enter(SceneObject& /*other*/) {}

private:
    friend class engine::World;
    template <auto F>
    static void thunk(Behaviour& b) {
        using Class = typename member_class<decltype(F)>::type;
        (static_cast<Class&>(b).*F)();
    }
    template <class M>
    struct member_class;
    template <class C>
    struct member_class<void (C::*)()> {
        using type = C;
    };
    void schedule(float seconds, float period, Thunk fn, std::string_view name);

    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;  // first-frame call made
    bool wants_frame_ = true;
    bool in_frame_list_ = false;
    bool wants_after_frame_ = true;
    bool enable_called_ = false;  // on_enable made and not yet matched by on_disable
};

}  // namespace platform
