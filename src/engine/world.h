#pragma once
// The running game: the scene graph, the scripts and their calls, delayed calls, routines, the
// physics world, scene loading and the facilities scripts reach through platform::Runtime.
// World::frame() runs one frame; its phases are listed in docs/frame.md.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/clock.h"
#include "engine/delayedcalls.h"
#include "engine/facilities.h"
#include "engine/framehooks.h"
#include "engine/groupedcommits.h"
#include "engine/inputstate.h"
#include "engine/journal.h"
#include "engine/physicsworld.h"
#include "engine/routines.h"
#include "engine/theatre.h"
#include "engine/tweener.h"
#include "engine/uilayout.h"
#include "platform/behaviour.h"
#include "platform/runtime.h"
#include "platform/scene.h"

namespace platform {
class Animator;
}

namespace engine {

// A scene load takes at least this long, in unscaled seconds, behind the asking scene's loading
// panel; building the next scene adds its own real time on top.
inline constexpr double kMinLoadSeconds = 0.25;

struct WorldConfig {
    std::uint64_t seed = 1;
    float screen_width = 1920, screen_height = 1080;
    platform::Insets safe_area;  // the screen's notch and corners, in pixels
    StandInSettings sdks;        // the outside SDKs' stand-ins
    // Runs first when the world is constructed, and never again: a game's values that outlive its
    // scene loads (run-wide flags, scores) start afresh with every world, as with every launch.
    std::function<void()> fresh_start;
};

class World final : public platform::Runtime, public platform::Scene {
public:
    // Scene content builds a scene through the facilities a script sees.
    using SceneBuilder = std::function<void(platform::Runtime&)>;

    // Brackets one call into the game: the saved-progress writes made inside it, through any
    // number of nested brackets, are committed together when the outermost one closes (when the
    // store can group them). Made around every call the runtime dispatches; a backend that
    // calls into the game itself makes one too.
    class Dispatch {
    public:
        explicit Dispatch(World& world) : commits_(world.commits_) {
            if (commits_) commits_->open_group();
        }
        ~Dispatch() {
            if (commits_) commits_->close_group();
        }
        Dispatch(const Dispatch&) = delete;
        Dispatch& operator=(const Dispatch&) = delete;

    private:
        GroupedCommits* commits_;
    };
    // The same for a run of calls (every script's frame call): one bracket, and what each call
    // wrote is committed as it returns. Cheaper than a Dispatch a call where calls are many.
    class DispatchRun {
    public:
        explicit DispatchRun(World& world) : commits_(world.commits_) {
            if (commits_) commits_->open_group();
        }
        ~DispatchRun() {
            if (commits_) commits_->close_group();
        }
        void returned() {
            if (commits_) commits_->commit_so_far();
        }
        DispatchRun(const DispatchRun&) = delete;
        DispatchRun& operator=(const DispatchRun&) = delete;

    private:
        GroupedCommits* commits_;
    };

    World(WorldConfig config, platform::PrefsStore& prefs, LogSink& log);
    ~World() override;
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void register_scene(std::string name, SceneBuilder builder);
    bool has_scene(const std::string& name) const { return scenes_.count(name) != 0; }
    // The seed the run's random numbers come from.
    std::uint64_t seed() const { return config_.seed; }
    // Builds the named scene now (the first scene of a launch); false if it is unknown.
    bool load_now(const std::string& name);

    // One frame of unscaled_dt seconds; false once the app has asked to quit. While a full-screen
    // advert is on screen the app is suspended behind it and the frame is a suspended one: only
    // the launch clock and the SDK stand-ins' own clock advance (see docs/frame.md).
    bool frame(double unscaled_dt);
    // The frame just run ended with a full-screen advert or the consent form newly in front of the
    // game. The player has left the ride as when the window loses focus: the backend presses the
    // pause control.
    bool newly_covered() const { return newly_covered_; }
    // Calls on_app_quit on every live script.
    void quit();
    // From now on every frame and everything from outside is told to `journal` (nullptr: no one).
    void set_journal(Journal* journal) {
        journal_ = journal;
        input_.set_journal(journal);
    }
    Journal* journal() const { return journal_; }

    // Who plays a kept run again when a script asks to watch one (nobody: the asking is lost).
    void set_theatre_maker(TheatreMaker maker) { theatre_maker_ = std::move(maker); }
    // The replay playing in place of the game, or nullptr.
    Theatre* theatre() const { return theatre_.get(); }
    // The world whose picture and sound the screen shows: the replay's while one plays.
    World& on_screen();
    // How many scenes have been built so far, the first one included: a scene built again (a
    // restart) counts anew.
    std::uint64_t scene_loads() const { return scene_loads_; }

    // platform::Runtime
    platform::Time& time() override { return clock_; }
    platform::Scene& scene() override { return *this; }
    platform::Input& input() override { return input_; }
    platform::Audio& audio() override { return audio_; }
    platform::Render& render() override { return render_; }
    platform::Ui& ui() override { return ui_; }
    platform::PrefsStore& prefs() override { return prefs_; }
    platform::App& app() override { return app_; }
    platform::Log& log() override { return log_; }
    platform::Physics& physics() override { return physics_; }
    platform::GameServices& game_services() override { return hooks_->game_services(); }
    platform::Advertising& ads() override { return hooks_->ads(); }
    platform::Consent& consent() override { return hooks_->consent(); }
    platform::AppServices& app_services() override { return *app_services_; }
    platform::Tweener& tweener() override { return tweens_; }

    // platform::Scene
    platform::SceneObject& create(std::string name, platform::SceneObject* parent = nullptr) override;
    platform::SceneObject& clone(const platform::Template& t, platform::Vec3 position,
                                 platform::Quat rotation) override;
    void destroy(platform::SceneObject& object, float delay = 0) override;
    void keep_across_loads(platform::SceneObject& object) override;
    platform::SceneObject* find_with_tag(std::string_view tag) const override;
    platform::SceneObject* find(std::string_view name) const override;
    platform::SceneObject* find_by_id(std::uint32_t id) const override;
    void load_async(std::string name) override;
    const std::string& active_name() const override { return active_scene_; }

    // The window's size in pixels: what scripts read as the screen, and what swipes are judged by.
    void set_safe_area(platform::Insets safe) { ui_.set_safe_area(safe); }
    void set_screen(float width, float height) {
        if (journal_) journal_->screen(width, height);
        ui_.set_screen(width, height);
        input_.set_screen(width, height);
    }

    Clock& clock() { return clock_; }
    InputState& input_state() { return input_; }
    AudioMixer& audio_mixer() { return audio_; }
    AppState& app_state() { return app_; }
    RenderState& render_state() { return render_; }
    PhysicsWorld& physics_world() { return physics_; }
    LogSink& log_sink() { return log_; }
    // What keeps step with the frame from outside: the SDK stand-ins (sdk::stand_ins reaches them).
    FrameHooks& frame_hooks() { return *hooks_; }
    // Another app-services SDK in place of the stand-in from now on; it must outlive the world.
    // Tests hand in one that answers on threads of its own.
    void use_app_services(platform::AppServices& services) { app_services_ = &services; }
    const TweenRunner& tween_runner() const { return tweens_; }

    // Live objects in creation order (roots and children alike); destroyed ones are gone.
    const std::vector<platform::SceneObject*>& objects() const { return order_; }
    std::vector<platform::Animator*> animators() const;

    // Inside frame(): between its clock step and its end.
    bool in_frame() const { return in_frame_; }

    // Hooks the scene graph calls; not for scripts.
    void object_hierarchy_changed(platform::SceneObject& object, bool active);
    void behaviour_enabled_changed(platform::Behaviour& b);
    void resume_frame_calls(platform::Behaviour& b);
    void schedule(platform::Behaviour& b, float seconds, float period, platform::Behaviour::Thunk fn,
                  std::string_view name);
    void start_routine(platform::Behaviour& b, platform::Routine routine);
    void component_attached(platform::SceneObject& object, platform::Component& c);
    void transform_changed(platform::SceneObject& object);
    void tag_changed(platform::SceneObject& object, const std::string& from, const std::string& to);

private:
    struct PendingDestroy {
        double due;
        std::uint64_t seq;
        std::uint32_t object_id;
    };

    static platform::Behaviour* script(platform::Component& c);  // nullptr for other components

    platform::SceneObject& make_object(std::string name, platform::SceneObject* parent);
    void finish_build();
    void bring_to_life(platform::SceneObject& object);
    void set_behaviour_live(platform::Behaviour& b, bool live);
    void destroy_now(platform::SceneObject& object);
    void erase_object(platform::SceneObject& object);
    void drop_calls_of(platform::Behaviour& b);
    void resume(std::size_t routine);
    void switch_scene();
    bool step(double unscaled_dt);
    void suspended_frame(double unscaled_dt);
    void note_cover();
    void deliver_contacts();
    void collect_garbage();

    WorldConfig config_;
    platform::PrefsStore& prefs_;
    GroupedCommits* commits_;  // prefs_, when it can group its commits
    LogSink& log_;
    Clock clock_;
    InputState input_;
    AudioMixer audio_;
    RenderState render_;
    UiState ui_;
    AppState app_;
    PhysicsWorld physics_;
    std::unique_ptr<FrameHooks> hooks_;
    platform::AppServices* app_services_ = &hooks_->app_services();
    UiLayout ui_layout_;
    TweenRunner tweens_{*this};

    std::map<std::string, SceneBuilder> scenes_;
    std::string active_scene_;
    std::string pending_scene_;
    std::int64_t pending_scene_frame_ = 0;  // the switch comes after this frame
    double pending_scene_due_ = 0;          // and once the unscaled clock has reached this
    bool in_frame_ = false;
    Journal* journal_ = nullptr;
    TheatreMaker theatre_maker_;
    std::unique_ptr<Theatre> theatre_;
    std::uint64_t scene_loads_ = 0;
    bool covered_ = false, newly_covered_ = false;

    std::unordered_map<std::uint32_t, std::unique_ptr<platform::SceneObject>> objects_by_id_;  // owns all
    std::vector<platform::SceneObject*> order_;
    // Tagged objects by tag, in creation order: finding the rider must not walk every coin. Looked
    // up by the view a script passes, with no string made.
    struct TagHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view tag) const { return std::hash<std::string_view>{}(tag); }
    };
    std::unordered_map<std::string, std::vector<platform::SceneObject*>, TagHash, std::equal_to<>> tagged_;
    std::uint32_t next_id_ = 1;
    int building_ = 0;
    std::vector<platform::SceneObject*> built_;  // made during the current build, not yet alive

    std::vector<platform::Behaviour*> behaviours_;  // live behaviours in creation order
    std::vector<platform::Behaviour*> frame_list_;  // may hold nullptr holes until compaction
    std::vector<platform::Behaviour*> after_list_;
    bool lists_have_holes_ = false;
    std::vector<platform::Behaviour*> starting_;  // waiting for their first-frame call
    DelayedCalls calls_;
    Routines routines_;
    std::vector<PendingDestroy> timed_destroys_;  // a min-heap on (due, seq)
    std::uint64_t destroy_seq_ = 0;
    std::vector<std::uint32_t> doomed_;     // destroyed at the end of this frame
    std::vector<std::uint32_t> graveyard_;  // destroyed, freed at the end of the frame
    std::vector<PhysicsWorld::Contact> contacts_;
    std::vector<platform::Animator*> animators_;
};

}  // namespace engine
