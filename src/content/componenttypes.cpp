/*
 * Builds the one table that turns a component's name in a scene file into the means to add it,
 * find it and bind its fields. make_game_types fills the table on the first call to
 * ComponentTypes::game(), and find looks names up in it from then on. Engine components get their
 * bindings here, while most scripts hand over their own through a static bindings(). The table
 * keeps the address of each Bindings, not a copy, so the ones made here are function-local
 * statics. Where a member pointer is not enough, a setter, a hand-made Field or a custom add
 * function takes its place.
 */
#include "content/componenttypes.h"

#include <stdexcept>

#include "actors/archerbow.h"
#include "actors/archerposer.h"
#include "actors/arrowscript.h"
#include "actors/camerarotation.h"
#include "actors/camerashake.h"
#include "actors/coinrotate.h"
#include "actors/death.h"
#include "actors/effectmotion.h"
#include "actors/enemyposer.h"
#include "actors/enemyscript.h"
#include "actors/gameplayhorsecolor.h"
#include "actors/horseposer.h"
#include "actors/horsesounds.h"
#include "actors/panelslide.h"
#include "actors/ragdollmaterialchanger.h"
#include "actors/runearnings.h"
#include "actors/setcollidersize.h"
#include "actors/worldcurver.h"
#include "ads/admobnative.h"
#include "ads/firebasesetup.h"
#include "ads/googleadmobcontroller.h"
#include "ads/shownativeadvance.h"
#include "ads/ump.h"
#include "core/ghostswitch.h"
#include "core/replaybutton.h"
#include "menu/archerselection.h"
#include "menu/dailyreward.h"
#include "menu/mainmenumanager.h"
#include "menu/mainmenutween.h"
#include "menu/menumanager.h"
#include "menu/musicmanager.h"
#include "menu/powerups.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "promo/crosspromoitem.h"
#include "promo/scrolrectsnaploop.h"
#include "promo/showcrosspromint.h"
#include "run/gamemanager.h"
#include "run/horsecontroller.h"
#include "run/horsecontroller2.h"
#include "run/paddockmanager.h"
#include "run/treadmill.h"
#include "services/playgamesservices.h"

namespace content {

namespace {

using namespace platform;

// The widget fields every label, picture and button has.
template <class W>
BindingsOf<W>& widget(BindingsOf<W>& b) {
    // Hands back the caller's own builder, still typed for W, so the caller can go on chaining the
    // fields that belong to W alone.
    return b.field("rect", &W::rect)
        .field("lets_presses_through", &W::lets_presses_through)
        .field("clipped", &W::clipped)
        .field("clip", &W::clip)
        .field("outside_parent", &W::outside_parent);
}

// The layer is written in the file as an int and cast to Layer, so renumbering that type would
// change what existing scene files mean.
const Bindings& collider_bindings() {
    // Static because ComponentTypes::add stores the address of what is returned here; a local
    // would leave the table pointing at a dead object.
    static const Bindings b =
        BindingsOf<Collider>()
            .field("center", &Collider::center)
            .field("size", &Collider::size)
            .field("trigger", &Collider::trigger)
            .setter<int>("layer", [](Collider& c, int layer) { c.layer = static_cast<Layer>(layer); });
    return b;
}

// "material = NAME LOOK": the renderer's one material, painted with a look of the catalogue.
Field material_field() {
    // One line sets two things, a name and a look, which a single member pointer cannot express,
    // so the field is written by hand. The function returns an empty string on success, else what
    // is wrong with the text.
    return {"material", "material name and look",
            [](Component& c, std::string_view text, References& refs) -> std::string {
                // Only the first space splits the text: "body brown" gives the name "body" and the
                // look "brown". A name therefore cannot hold a space, and whatever follows the
                // first one belongs to the look.
                const std::size_t space = text.find(' ');
                if (space == std::string_view::npos) return "a material's name and a look";
                std::string name;
                if (auto e = fields::read(text.substr(0, space), name); !e.empty()) return e;
                // The look is resolved through refs, unlike the name, which is plain text. Both
                // halves must read well before the renderer is touched, so a faulty line leaves
                // its materials as they were.
                const Texture* look = nullptr;
                if (auto e = fields::read_value(text.substr(space + 1), look, refs); !e.empty()) return e;
                // The downcast holds because this field is put only into MeshBindings, which is
                // registered for MeshRenderer. The whole list is replaced, so a second material
                // line overrides the first and does not add to it.
                static_cast<MeshRenderer&>(c).materials = {{name, look}};
                return {};
            }};
}

// Derives from BindingsOf so that its constructor can reach fields_ and append a ready-made Field
// beside those bound by member pointer.
class MeshBindings : public BindingsOf<MeshRenderer> {
public:
    MeshBindings() {
        field("mesh", &MeshRenderer::mesh)
            .field("color", &MeshRenderer::color)
            .field("size", &MeshRenderer::size)
            .field("center", &MeshRenderer::center);
        fields_.push_back(material_field());
    }
};

// A scene can use a type only if it is added here under the exact name the scene writes. The names
// are the keys of a map, so adding one twice silently keeps the later entry, and renaming one
// breaks the scenes that mention it.
ComponentTypes make_game_types() {
    ComponentTypes t;
    // Shared by the types that have nothing to set from a scene file; the table needs an address
    // even for them.
    static const Bindings none;
    t.add<Body>("Body", none);
    t.add<Collider>("Collider", collider_bindings());
    static const MeshBindings mesh;
    t.add<MeshRenderer>("MeshRenderer", mesh);
    static const Bindings camera = BindingsOf<Camera>()
                                       .field("field_of_view", &Camera::field_of_view)
                                       .field("far_plane", &Camera::far_plane);
    t.add<Camera>("Camera", camera);
    static const Bindings source = BindingsOf<AudioSource>()
                                       .field("clip", &AudioSource::clip)
                                       .field("volume", &AudioSource::volume)
                                       .field("loop", &AudioSource::loop)
                                       .field("play_on_enable", &AudioSource::play_on_enable);
    t.add<AudioSource>("AudioSource", source);
    // An animator is made with its graph: [component type="Animator" graph="NAME"].
    t.add("Animator", {&none,
                       [](SceneObject& o, const Block& b, References& refs) -> Component& {
                           // The graph is optional. Without the attribute the animator is made
                           // with a null graph; with it, the name must be known. The cast relies
                           // on the asset kind "graph" giving nothing but AnimatorGraph objects.
                           const std::string* name = b.attribute("graph");
                           const auto* graph =
                               name ? static_cast<const AnimatorGraph*>(refs.asset("graph", *name)) : nullptr;
                           // The function returns a reference to the new component, so it has no
                           // value left to report a fault with and throws. This comes before
                           // o.add, so a wrong name leaves no half-made animator on the object.
                           if (name && !graph) throw std::invalid_argument("no graph \"" + *name + "\"");
                           return o.add<Animator>(graph);
                       },
                       [](SceneObject& o) -> Component* { return o.get<Animator>(); }});
    // widget takes its builder by reference and cannot bind to a temporary, so the builder needs a
    // name. The lambda, called on the spot, gives it one while the static is still initialised in
    // a single step. Image, Button and Slider below do the same.
    static const Bindings text = [] {
        BindingsOf<Text> b;
        widget(b).field("text", &Text::text).field("font_size", &Text::font_size);
        return b;
    }();
    t.add<Text>("Text", text);
    static const Bindings image = [] {
        BindingsOf<Image> b;
        widget(b)
            .field("sprite", &Image::sprite)
            .field("color", &Image::color)
            .field("fill_amount", &Image::fill_amount);
        return b;
    }();
    t.add<Image>("Image", image);
    static const Bindings button = [] {
        BindingsOf<Button> b;
        widget(b).field("interactable", &Button::interactable);
        return b;
    }();
    t.add<Button>("Button", button);
    static const Bindings slider = [] {
        BindingsOf<Slider> b;
        widget(b)
            .field("min", &Slider::min)
            .field("max", &Slider::max)
            .field("interactable", &Slider::interactable);
        return b;
    }();
    t.add<Slider>("Slider", slider);
    static const Bindings rect = BindingsOf<RectTransform>()
                                     .field("anchor", &RectTransform::anchor)
                                     .field("pivot", &RectTransform::pivot)
                                     .field("position", &RectTransform::position)
                                     .field("size", &RectTransform::size)
                                     .field("fill", &RectTransform::fill)
                                     .field("fit", &RectTransform::fit);
    t.add<RectTransform>("RectTransform", rect);
    static const Bindings scaler = BindingsOf<CanvasScaler>()
                                       .field("reference_resolution", &CanvasScaler::reference_resolution)
                                       .field("match", &CanvasScaler::match);
    t.add<CanvasScaler>("CanvasScaler", scaler);
    static const Bindings layout =
        BindingsOf<HorizontalLayout>().field("spacing", &HorizontalLayout::spacing);
    t.add<HorizontalLayout>("HorizontalLayout", layout);
    static const Bindings scroll = BindingsOf<ScrollRect>()
                                       .field("content", &ScrollRect::content)
                                       .field("horizontal", &ScrollRect::horizontal)
                                       .field("vertical", &ScrollRect::vertical);
    t.add<ScrollRect>("ScrollRect", scroll);

    // The scripts' bindings() results are also kept by address, so each must refer to something
    // that lasts as long as the table. A new script needs its header above and a line here.
    t.add<treadmill>("treadmill", treadmill::bindings());
    t.add<ScrolRectSnapLoop>("ScrolRectSnapLoop", ScrolRectSnapLoop::bindings());
    t.add<ShowCrossPromInt>("ShowCrossPromInt", ShowCrossPromInt::bindings());
    t.add<CrossPromoItem>("CrossPromoItem", CrossPromoItem::bindings());
    t.add<horsecontroller2>("horsecontroller2", horsecontroller2::bindings());
    t.add<paddockmanager>("paddockmanager", paddockmanager::bindings());
    t.add<MenuManager>("MenuManager", MenuManager::bindings());
    t.add<ArcherSelection>("ArcherSelection", ArcherSelection::bindings());
    t.add<mainmenumanager>("mainmenumanager", mainmenumanager::bindings());
    t.add<powerups>("powerups", powerups::bindings());
    t.add<runearnings>("runearnings", runearnings::bindings());
    t.add<DailyReward>("DailyReward", DailyReward::bindings());
    t.add<MusicManager>("MusicManager", MusicManager::bindings());
    t.add<MainMenuTween>("MainMenuTween", MainMenuTween::bindings());
    t.add<GoogleAdMobController>("GoogleAdMobController", GoogleAdMobController::bindings());
    t.add<AdmobNative>("AdmobNative", AdmobNative::bindings());
    // With no bindings, these can be placed in a scene but have no fields for it to set.
    t.add<UMP>("UMP", none);
    t.add<FireBaseSetup>("FireBaseSetup", none);

    // The town's.
    t.add<CharacterMover>("CharacterMover", none);
    static const Bindings box2d = BindingsOf<BoxCollider2D>()
                                      .field("offset_x", &BoxCollider2D::offset_x)
                                      .field("offset_y", &BoxCollider2D::offset_y);
    t.add<BoxCollider2D>("BoxCollider2D", box2d);
    t.add<WorldCurver>("WorldCurver", WorldCurver::bindings());
    t.add<horseposer>("horseposer", horseposer::bindings());
    t.add<GamePlayHorseColor>("GamePlayHorseColor", GamePlayHorseColor::bindings());
    t.add<ragdollmaterialchanger>("ragdollmaterialchanger", ragdollmaterialchanger::bindings());
    t.add<horsesounds>("horsesounds", horsesounds::bindings());
    t.add<camerashake>("camerashake", camerashake::bindings());
    t.add<camerarotation>("camerarotation", camerarotation::bindings());
    t.add<archerbow>("archerbow", archerbow::bindings());
    t.add<effectmotion>("effectmotion", effectmotion::bindings());
    t.add<archerposer>("archerposer", archerposer::bindings());
    t.add<death>("death", death::bindings());
    t.add<panelslide>("panelslide", panelslide::bindings());
    t.add<SetColliderSize>("SetColliderSize", SetColliderSize::bindings());
    t.add<ReplayButton>("ReplayButton", ReplayButton::bindings());
    t.add<GhostSwitch>("GhostSwitch", GhostSwitch::bindings());
    t.add<ShowNativeAdvance>("ShowNativeAdvance", ShowNativeAdvance::bindings());
    t.add<gamemanager>("gamemanager", gamemanager::bindings());
    t.add<horsecontroller>("horsecontroller", horsecontroller::bindings());
    t.add<PlayGamesServices>("PlayGamesServices", PlayGamesServices::bindings());
    t.add<coinrotate>("coinrotate", coinrotate::bindings());
    t.add<arrowscript>("arrowscript", arrowscript::bindings());
    t.add<enemyscript>("enemyscript", enemyscript::bindings());
    t.add<enemyposer>("enemyposer", enemyposer::bindings());
    // Moving or copying the table out leaves its entries valid, since they point at the statics
    // above and not into the table.
    return t;
}

}  // namespace

// The language guarantees the static is built once, even with several threads calling. The
// bindings declared inside make_game_types are finished before the table is, so at exit they are
// destroyed after it.
const ComponentTypes& ComponentTypes::game() {
    static const ComponentTypes types = make_game_types();
    return types;
}

// The map compares with std::less<>, so a string_view is looked up without making a std::string.
// Names match exactly: "horsecontroller" and "horsecontroller2" are separate entries. The pointer
// leads into the map, and the table game() returns is const, so it stays good for the life of the
// process.
const ComponentType* ComponentTypes::find(std::string_view name) const {
    const auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

}  // namespace content
