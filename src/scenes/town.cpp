#include "scenes/town.h"

#include <string>

#include "actors/archerposer.h"
#include "actors/camerarotation.h"
#include "actors/camerashake.h"
#include "actors/gameplayhorsecolor.h"
#include "actors/horseposer.h"
#include "actors/horsesounds.h"
#include "actors/ragdollmaterialchanger.h"
#include "actors/runearnings.h"
#include "actors/setcollidersize.h"
#include "actors/worldcurver.h"
#include "ads/shownativeadvance.h"
#include "core/horselooks.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/runtime.h"
#include "platform/ui.h"
#include "run/gamemanager.h"
#include "run/horsecontroller.h"
#include "scenes/sceneparts.h"
#include "scenes/townanimations.h"
#include "scenes/townfigures.h"
#include "scenes/townlayers.h"
#include "scenes/townprops.h"
#include "scenes/townscenery.h"
#include "services/playgamesservices.h"

namespace scenes {

using platform::Button;
using platform::Collider;
using platform::SceneObject;
using platform::Text;
using platform::Vec3;

namespace {

constexpr float kLaneWidth = 6;

const platform::AudioClip kHorseTurn{"horseturn"};
const platform::AudioClip kRunning{"running"};
const platform::AudioClip kHorseJump{"horsejump"};
const platform::AudioClip kHorseWinning{"horsewinning"};
const platform::AudioClip kKhur[4] = {{"khur1"}, {"khur2"}, {"khur3"}, {"khur4"}};

// The horse's clip events and the volumes they play at: hoof beats under the rider's running
// loop, the take-off and the whinny above it. The rider controller plays the turn itself, on
// every turn, refused ones too, so no clip event doubles it.
struct HorseSoundEvent {
    const char* event;
    void (horsesounds::*play)(float);
    float volume;
};
constexpr HorseSoundEvent kHorseSoundEvents[] = {
    {"playkhur1", &horsesounds::playkhur1, 0.55f}, {"playkhur2", &horsesounds::playkhur2, 0.45f},
    {"playkhur3", &horsesounds::playkhur3, 0.55f}, {"playkhur4", &horsesounds::playkhur4, 0.45f},
    {"playjump", &horsesounds::playjump, 1.0f},    {"playwin", &horsesounds::playwin, 0.9f},
};

void bind_horse_sounds(SceneObject& horse_obj, platform::Animator& horse) {
    auto& sounds = horse_obj.add<horsesounds>();
    sounds.abc = &horse_obj.add<platform::AudioSource>();
    sounds.horsejump = &kHorseJump;
    sounds.horsewinning = &kHorseWinning;
    sounds.horseturn = &kHorseTurn;
    sounds.khur1 = &kKhur[0];
    sounds.khur2 = &kKhur[1];
    sounds.khur3 = &kKhur[2];
    sounds.khur4 = &kKhur[3];
    for (const HorseSoundEvent& e : kHorseSoundEvents)
        horse.on_event(e.event, [&sounds, e] { (sounds.*e.play)(e.volume); });
}

// The four segments in street order, with the names their fields and triggers carry.
struct SegmentNames {
    const char* segment;
    const char* trigger_tag;  // the row that puts the next segment ahead
    const char* anchor;       // where the next segment goes: this segment's far end
    const char* spawn;
    const char* coins;
};
constexpr SegmentNames kSegments[4] = {
    {"trackone", "trakcthreefalse", "tracktwopos", "SpawnPoint1", "trackonecoins"},
    {"tracktwo", "trackonefalse", "trackthreepos", "SpawnPoint2", "tracktwocoins"},
    {"trackthree", "tracktwofalse", "trackfourpos", "SpawnPoint3", "trackthreecoins"},
    {"track4", "trackfourfalse", "trackonepos", "SpawnPoint4", "trackfourcoins"},
};
constexpr float kTriggerZ = 12;  // the rider enters a segment well before meeting its trigger
constexpr float kSpawnZ = 6;

struct Segment {
    SceneObject* root = nullptr;
    SceneObject* anchor = nullptr;
    SceneObject* spawn = nullptr;
    SceneObject* coins = nullptr;
    std::vector<SceneObject*> enemies;
};

Segment build_segment(platform::Runtime& rt, int index, const StreetLayout& street) {
    auto& s = rt.scene();
    const SegmentNames& n = kSegments[index];
    const float length = street.segment_length;
    Segment seg;
    seg.root = &s.create(n.segment);
    seg.root->set_position({0, 0, static_cast<float>(index) * length});

    SceneObject& ground = child(*seg.root, "ground", {0, 0, length / 2});
    box(ground, {3 * kLaneWidth + 6, 1, length}, {0, -0.5f, 0}, layers::ground, false);
    mesh(ground, "ground", {3 * kLaneWidth + 6, 0.2f, length}, {0.45f, 0.42f, 0.38f});
    // One child holds the looks, so that walking a segment's props stays short.
    dress_segment(*seg.root, index, length, 3 * kLaneWidth + 6);

    SceneObject& trigger = child(*seg.root, "recycletrigger", {0, 0, kTriggerZ});
    trigger.set_tag(n.trigger_tag);
    box(trigger, {3 * kLaneWidth + 6, 10, 1}, {0, 5, 0}, layers::recycle, true);

    seg.anchor = &child(*seg.root, n.anchor, {0, 0, length});
    seg.spawn = &child(*seg.root, n.spawn, {0, 0, kSpawnZ});
    seg.coins = &child(*seg.root, n.coins);

    for (const StreetItem& item : street.segments[index]) {
        const float x = static_cast<float>(item.lane) * kLaneWidth;
        switch (item.kind) {
            case StreetItem::Kind::Coins:
                for (int i = 0; i < item.count; ++i)
                    child(*seg.coins, "coinplace", {x, 1, item.z + static_cast<float>(i) * item.spacing});
                break;
            case StreetItem::Kind::Enemy:
                seg.enemies.push_back(&child(*seg.root, "enemymarker", {x, 0, item.z}));
                break;
            default:
                build_prop(*seg.root, item.kind, {x, 0, item.z});
                break;
        }
    }
    return seg;
}

SceneObject& camera(platform::Scene& s, SceneObject* parent, const char* name, Vec3 at, float pitch) {
    SceneObject& o = s.create(name, parent);
    o.set_local_position(at);
    o.set_local_rotation(platform::Quat::euler(pitch, 0, 0));
    o.add<platform::Camera>();
    return o;
}

}  // namespace

void build_town(platform::Runtime& rt, const TownSettings& settings) {
    auto& s = rt.scene();
    layers::configure(rt.physics());
    build_advertising(rt, settings.ads);

    std::array<Segment, 4> seg;
    for (int i = 0; i < 4; ++i) seg[i] = build_segment(rt, i, settings.street);

    SceneObject& curver = s.create("worldcurver");
    // A gentle bend: at the top speed the next two rows stand in view over its crest.
    curver.add<WorldCurver>().curveStrength = 0.004f;

    // The rider: its mover's box is the recycle contact; the hazard volume is a child on a layer
    // of its own, so the recycle triggers never reach the pickup and crash rules.
    SceneObject& rider = s.create("player");
    rider.set_tag("Player");
    rider.set_position(seg[0].spawn->position());
    box(rider, {2, 3, 4}, {0, 1.5f, 0}, layers::rider, false);
    auto& mover = rider.add<platform::CharacterMover>();
    auto& running = rider.add<platform::AudioSource>();
    running.clip = &kRunning;
    running.loop = true;
    running.play_on_enable = true;
    running.set_enabled(false);  // the rider controller switches it on as the run starts
    SceneObject& saddle = child(rider, "horsesadle");
    SceneObject& horse_obj = child(saddle, "horse");
    auto& horse = horse_obj.add<platform::Animator>(&horse_graph());
    SceneObject& ragdoll_obj = child(horse_obj, "ragdollhorse");
    auto& horseposes = horse_obj.add<horseposer>();
    horseposes.horse = &horse;
    horseposes.live = build_horse(horse_obj, "horse");
    horseposes.ragdoll = build_horse(ragdoll_obj, "ragdoll");
    horseposes.ragdoll.pose->set_active(false);
    auto& coat = horse_obj.add<GamePlayHorseColor>();
    coat.horse = horseposes.live.body;
    coat.horsecolor = kArcherLooks;
    auto& ragdoll_coat = ragdoll_obj.add<ragdollmaterialchanger>();
    ragdoll_coat.horse = horseposes.ragdoll.body;
    ragdoll_coat.horseimages = kShopHorseLooks;
    bind_horse_sounds(horse_obj, horse);
    SceneObject& man_obj = child(saddle, "man", {0, 2.2f, 0});
    auto& man = man_obj.add<platform::Animator>(&archer_graph());
    SceneObject& turn_sound = child(rider, "horsesound");
    auto& horsesound = turn_sound.add<platform::AudioSource>();
    // High enough to look over the rider down the middle lane, and far-sighted: the fog starts
    // beyond the next row.
    SceneObject& gamecam = camera(s, &rider, "gameplaycamera", {0, 9, -15}, 17);
    gamecam.get<platform::Camera>()->far_plane = 600;
    auto& shake = gamecam.add<camerashake>();
    shake.cam = &gamecam;
    shake.set_enabled(false);
    gamecam.set_active(false);
    build_sky(rt, rider);
    // Before "GO!" the start camera circles the rider, wherever the run flow puts it.
    SceneObject& menucam = camera(s, &rider, "mainmenucamera", {9, 5, 5}, 0);
    menucam.set_local_rotation(platform::Quat::look_rotation(Vec3{0, 4.4f, 0} - menucam.local_position()));
    menucam.add<camerarotation>().target = &rider;
    // After a crash: from behind and above the fallen horse, the obstacle beyond it.
    SceneObject& deathcam = camera(s, &rider, "deathcam", {7, 6, -10}, 0);
    deathcam.set_local_rotation(platform::Quat::look_rotation(Vec3{-1, 1, 0} - deathcam.local_position()));
    deathcam.set_active(false);
    death& rules = build_rider_actors(rider, man_obj, horse, man);
    auto& archer = man_obj.add<archerposer>();
    archer.man = &man;
    archer.horse = &horse;
    archer.model = build_archer(man_obj, *man_obj.find_child("bow"));

    // The screen.
    SceneObject& canvas = s.create("Canvas");
    // Above the horizon, clear of the street ahead.
    Text& countdown = label(canvas, "CountDownText", {860, 130, 200, 160}, 140);
    SceneObject& gameplay = s.create("gameplay", &canvas);
    gameplay.set_active(false);
    Text& scoretext = label(gameplay, "scoretext", {860, 20, 200, 70});
    // The balances sit on a strip of their own, each behind its icon.
    picture(gameplay, "balancestrip", {1400, 24, 496, 96}, "panel");
    picture(gameplay, "coinicon", {1424, 42, 60, 60}, "coin");
    Text& gameplaycoins = label(gameplay, "gameplaycoins", {1494, 32, 190, 80});
    picture(gameplay, "gemicon", {1700, 42, 60, 60}, "gem");
    Text& totalgems = label(gameplay, "totalgems", {1766, 32, 110, 80});
    auto& coinbar = s.create("coinbar", &gameplay).add<platform::Image>();
    coinbar.rect = {40, 900, 600, 40};  // above the banner along the bottom
    coinbar.sprite = "coinbar";
    coinbar.fill_amount = 0;
    // What the bar is: every coin fills it, and a full bar pays out.
    label(gameplay, "coinbarcaption", {40, 846, 600, 50}, 34).text = "Coin meter: fill it for a bonus";
    SceneObject& boost_indicator = s.create("coinboost", &gameplay);
    auto& boost_icon = boost_indicator.add<platform::Image>();
    boost_icon.rect = {660, 890, 60, 60};
    boost_icon.sprite = "coin";
    boost_indicator.set_active(false);

    SceneObject& pausepanel = s.create("pausepanel", &canvas);
    pausepanel.set_active(false);
    auto& pause_backdrop = pausepanel.add<platform::Image>();
    pause_backdrop.rect = {700, 150, 520, 760};
    pause_backdrop.sprite = "panel";
    label(pausepanel, "pausetitle", {700, 160, 520, 70}, 56).text = "Paused";
    picture(pausepanel, "pausecoinicon", {850, 232, 50, 50}, "coin");
    Text& totalcoins = label(pausepanel, "totalcoins", {910, 222, 200, 70}, 44);
    SceneObject& loading = s.create("LoadingPanel", &canvas);
    auto& veil = loading.add<platform::Image>();
    veil.rect = {0, 0, 1920, 1080};
    veil.sprite = "loading";
    loading.set_active(false);

    SceneObject& finaldeath = s.create("finaldeath", &canvas);
    finaldeath.add<ShowNativeAdvance>();
    finaldeath.set_active(false);
    auto& final_backdrop = finaldeath.add<platform::Image>();
    final_backdrop.rect = {620, 170, 680, 620};
    final_backdrop.sprite = "panel";
    label(finaldeath, "finaltitle", {620, 190, 680, 80}, 60).text = "Run over";
    // Each number beside what it counts: the labels themselves show plain numbers. "coins" is
    // the balance and "distance" the score, so the run's own coins get a line of their own.
    label(finaldeath, "runcoinscaption", {650, 290, 360, 70}, 40).text = "Coins this run";
    label(finaldeath, "coinscaption", {650, 380, 360, 70}, 40).text = "Coin balance";
    label(finaldeath, "distancecaption", {650, 470, 360, 70}, 40).text = "Score";
    label(finaldeath, "bestcaption", {650, 560, 360, 70}, 40).text = "Best score";
    Text& run_coins = label(finaldeath, "runcoins", {1030, 290, 240, 70});
    Text& final_coins = label(finaldeath, "coins", {1030, 380, 240, 70});
    Text& final_distance = label(finaldeath, "distance", {1030, 470, 240, 70});
    Text& final_best = label(finaldeath, "highestdistance", {1030, 560, 240, 70});
    s.create("runearnings").add<runearnings>().label = &run_coins;

    SceneObject& deathpanel = s.create("deathpanel", &canvas);
    deathpanel.set_active(false);
    label(deathpanel, "crashtitle", {460, 60, 1000, 90}, 72).text = "Crashed!";
    picture(deathpanel, "stuckgemicon", {880, 166, 50, 50}, "gem");
    Text& stuckgems = label(deathpanel, "StuckPanelGems", {940, 156, 110, 70});

    // The run flow.
    SceneObject& gm_obj = s.create("gamemanager");
    auto& gm = gm_obj.add<gamemanager>();
    gm.horse = &horse;
    gm.man = &man;
    gm.player = &rider;
    gm.mainmenucamera = &menucam;
    gm.gameplaycamera = &gamecam;
    gm.gameplay = &gameplay;
    gm.pausepanel = &pausepanel;
    gm.LoadingPanel = &loading;
    gm.totalcoins = &totalcoins;
    gm.totalgems = &totalgems;
    gm.scoretext = &scoretext;
    gm.StuckPanelGems = &stuckgems;
    gm.enemy = &enemy_template();
    gm.trackoneenemies = seg[0].enemies;
    gm.tracktwoenemies = seg[1].enemies;
    gm.trackthreeenemies = seg[2].enemies;
    gm.trackfourenemies = seg[3].enemies;
    gm.gameplaycoins = &gameplaycoins;
    gm.trackonecoins = seg[0].coins;
    gm.tracktwocoins = seg[1].coins;
    gm.trackthreecoins = seg[2].coins;
    gm.trackfourcoins = seg[3].coins;
    gm.coinbar = &coinbar;
    gm.coinboost = &boost_indicator;
    gm.coin = &coin_template();
    gm.SpawnPoint1 = seg[0].spawn;
    gm.SpawnPoint2 = seg[1].spawn;
    gm.SpawnPoint3 = seg[2].spawn;
    gm.SpawnPoint4 = seg[3].spawn;
    gm.CountDownText = &countdown;

    // The rider controller, switched on by the run flow after "GO!".
    auto& hc = rider.add<horsecontroller>();
    hc.set_enabled(false);
    hc.controller = &mover;
    hc.horse = &horse;
    hc.man = &man;
    hc.horsesadle = &saddle;
    hc.gameplaycam = &gamecam;
    hc.deathcam = &deathcam;
    hc.finaldeath = &finaldeath;
    hc.coins = &final_coins;
    hc.distance = &final_distance;
    hc.horsesound = &horsesound;
    hc.horseturn = &kHorseTurn;
    hc.highestdistance = &final_best;
    hc.horsespeed = settings.horsespeed;
    hc.minSpeed = settings.minSpeed;
    hc.maxSpeed = settings.maxSpeed;
    hc.trackone = seg[0].root;
    hc.tracktwo = seg[1].root;
    hc.trackthree = seg[2].root;
    hc.track4 = seg[3].root;
    hc.tracktwopos = seg[0].anchor;
    hc.trackthreepos = seg[1].anchor;
    hc.trackfourpos = seg[2].anchor;
    hc.trackonepos = seg[3].anchor;
    hc.enemy = gm.enemy;
    hc.trackoneenemies = seg[0].enemies;
    hc.tracktwoenemies = seg[1].enemies;
    hc.trackthreeenemies = seg[2].enemies;
    hc.trackfourenemies = seg[3].enemies;
    hc.trackonecoins = seg[0].coins;
    hc.tracktwocoins = seg[1].coins;
    hc.trackthreecoins = seg[2].coins;
    hc.trackfourcoins = seg[3].coins;
    hc.coin = gm.coin;

    // Buttons. The pause control has a twin on the countdown, so a run can be paused before "GO!".
    // The pause controls are small: their clickable areas follow their rectangles.
    for (Button* pause : {&button(countdown.object(), "countdownpause", {40, 40, 120, 120}, "II"),
                          &button(gameplay, "pausebutton", {40, 40, 120, 120}, "II")}) {
        pause->on_click<&gamemanager::clickonpause>(gm);
        pause->object().add<platform::BoxCollider2D>();
        pause->object().add<SetColliderSize>();
    }
    // The sound switch shows a speaker, struck through while the sound is off.
    Button& soundon = button(gameplay, "soundonbutton", {180, 40, 120, 120}, "");
    picture(soundon.object(), "soundonicon", {200, 60, 80, 80}, "soundon");
    soundon.on_click<&gamemanager::clickonsoundon>(gm);
    Button& soundoff = button(gameplay, "soundoffbutton", {180, 40, 120, 120}, "");
    picture(soundoff.object(), "soundofficon", {200, 60, 80, 80}, "soundoff");
    soundoff.on_click<&gamemanager::clickonsoundoff>(gm);
    soundoff.object().set_active(false);
    gm.soundonbutton = &soundon.object();
    gm.soundoffbutton = &soundoff.object();

    button(pausepanel, "resumebutton", {760, 300, 400, 100}, "Resume")
        .on_click<&gamemanager::clickonresume>(gm);
    button(pausepanel, "restartbutton", {760, 420, 400, 100}, "Restart")
        .on_click<&gamemanager::clickonrestart>(gm);
    button(pausepanel, "menubutton", {760, 540, 400, 100}, "Menu").on_click<&gamemanager::MainMenu>(gm);
    button(pausepanel, "ratebutton", {760, 660, 190, 100}, "Rate").on_click<&gamemanager::clickonrateus>(gm);
    button(pausepanel, "leaderboardbutton", {970, 660, 190, 100}, "Best").on_click<&gamemanager::ShowLB>(gm);
    SceneObject& quitpanel = s.create("quitpanel", &pausepanel);
    quitpanel.set_active(false);
    button(pausepanel, "quitbutton", {760, 780, 400, 100}, "Quit")
        .add_listener([&quitpanel] { quitpanel.set_active(true); }, "showquitpanel");
    label(quitpanel, "quitquestion", {760, 860, 400, 60}, 36).text = "Quit the game?";
    button(quitpanel, "quityes", {760, 930, 190, 100}, "Yes").on_click<&gamemanager::clickonquityes>(gm);
    auto& no = button(quitpanel, "quitno", {970, 930, 190, 100}, "No");
    no.on_click<&gamemanager::clickonquitno>(gm);
    no.add_listener([&quitpanel] { quitpanel.set_active(false); }, "hidequitpanel");

    button(finaldeath, "finalrestart", {760, 650, 190, 100}, "Again")
        .on_click<&gamemanager::clickonrestart>(gm);
    button(finaldeath, "finalmenu", {970, 650, 190, 100}, "Menu").on_click<&gamemanager::MainMenu>(gm);

    build_death_panel(deathpanel, gameplay, rules);

    s.create("PlayGamesServices").add<PlayGamesServices>();
}

}  // namespace scenes
