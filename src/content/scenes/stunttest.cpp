// The stunt course "stunttest": a run across the desert between fences. A
// kicker ramp and its landing, a bridge over a dry riverbed, a slalom of
// oil drums, a half-pipe, a big jump over a row of old cars, and the finish
// gate. Coins hang over the jumps, stand on the bridge and ride the walls of
// the half-pipe. Dunes, rocks and palms round it.
#include "content/scenes/stunttest.h"

#include <cmath>
#include <string>

#include "content/landing_watch.h"
#include "content/mission_scene.h"
#include "content/models/model_kit.h"
#include "content/models/world_models.h"
#include "content/scenes/scenes.h"
#include "content/sounds/sounds.h"
#include "content/yard_props.h"
#include "driving/SmoothLookAtMain.h"
#include "flow/mainmenu_turntable.h"
#include "missions/stuntcoins.h"
#include "missions/stunttestmanager.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"

namespace mivrel {

namespace {

constexpr int kPrize = 2000;     // the end point
constexpr int kCoinPrize = 250;  // each coin
const Vec3 kEnd{0, 0, 170};

std::vector<StuntCoinPlan> coinPlans() {
    const Vec3 at[] = {
        {0, 1.2f, -138},   {0, 4.5f, -112},  {0, 5.0f, -104}, {0, 4.5f, -96},  // the run-up and over the first jump
        {0, 4.4f, -48},    {0, 4.4f, -40},   {0, 4.4f, -32},                   // on the bridge
        {-4, 1.2f, 2},     {4, 1.2f, 14},                                      // in the slalom
        {-6.8f, 3.6f, 50}, {6.8f, 3.6f, 62}, {0, 1.2f, 72},                    // on the half-pipe's walls
        {0, 6.0f, 119},    {0, 5.5f, 126},   {0, 1.2f, 160},                   // over the big jump, before the gate
    };
    std::vector<StuntCoinPlan> out;
    for (size_t i = 0; i < std::size(at); ++i) out.push_back({"stuntcoin" + std::to_string(i + 1), at[i]});
    return out;
}

// A ramp whose mesh is also its collision shape.
GameObject& solidRamp(Scene& s, Vec3 base, float yaw, Vec3 size) {
    GameObject& r = makeRamp(s, base, yaw, size);
    r.addComponent<MeshCollider>().mesh = r.getComponent<MeshRenderer>()->mesh;
    return r;
}

// A half-pipe along +z from `start`: a flat floor `floor` wide and two
// curved walls of radius `radius` rising to their tops.
GameObject& halfPipe(Scene& s, Vec3 start, float length, float floor, float radius) {
    MeshBuilder b;
    std::vector<Vec2> profile;  // x, y across the pipe, left top to right top
    const int arc = 7;
    for (int i = 0; i <= arc; ++i) {
        const float a = kPi / 2 * (1 - float(i) / arc);  // 90 deg (top) down to 0 (bottom)
        profile.push_back({-floor / 2 - radius * std::cos(kPi / 2 - a), radius - radius * std::sin(kPi / 2 - a)});
    }
    for (int i = arc; i >= 0; --i) {
        const float a = kPi / 2 * (1 - float(i) / arc);
        profile.push_back({floor / 2 + radius * std::cos(kPi / 2 - a), radius - radius * std::sin(kPi / 2 - a)});
    }
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const Vec2 p = profile[i], q = profile[i + 1];
        b.quad({p.x, p.y, 0}, {p.x, p.y, length}, {q.x, q.y, length}, {q.x, q.y, 0}, {0, 0}, {1, length / 4});
    }
    Material m = kit::matte(kit::rgb(158, 152, 142));
    m.doubleSided = true;
    GameObject& g = kit::part(s, "halfpipe", nullptr, b.build(), {m}, true);
    g.transform().setPosition(start);
    g.addComponent<MeshCollider>().mesh = g.getComponent<MeshRenderer>()->mesh;
    return g;
}

void desert(Scene& s) {
    GameObject& sand = makeGround(s, {0, 0, 0}, {500, 500}, Surface::Sand);
    addSolidBox(sand, {500, 1, 500}, {0, -0.5f, 0});
    // Fences down both sides of the course.
    for (float x : {-22.f, 22.f}) {
        makeBarrier(s, {x, 0, -165}, {x, 0, 185});
        addSolidBox(s.createObject("fence"), {0.5f, 1, 350}, {x, 0.5f, 10});
    }
    makeBarrier(s, {-22, 0, 185}, {22, 0, 185});
    addSolidBox(s.createObject("fence"), {44, 1, 0.5f}, {0, 0.5f, 185});
    makeBarrier(s, {-22, 0, -165}, {22, 0, -165});
    addSolidBox(s.createObject("fence"), {44, 1, 0.5f}, {0, 0.5f, -165});
    // Dunes, rocks and palms outside the fences.
    static MeshPtr dune = [] {
        MeshBuilder b;
        b.sphere({0, 0, 0}, 1, 9, 4);
        return b.build();
    }();
    const Material duneSand = kit::matte(kit::rgb(214, 186, 132));
    for (int i = 0; i < 10; ++i) {
        const float side = i % 2 ? 1.f : -1.f;
        GameObject& d = kit::part(s, "dune", nullptr, dune, {duneSand}, true);
        d.transform().setPosition({side * (45.f + 12 * (i % 3)), -2, -140.f + i * 32});
        d.transform().setLocalScale({18.f + 4 * (i % 4), 6.f + 2 * (i % 3), 22});
    }
    for (int i = 0; i < 12; ++i) {
        const float side = i % 2 ? 1.f : -1.f;
        makeTree(s, {side * (28.f + 3 * (i % 3)), 0, -150.f + i * 28}, 7 + float(i % 3), TreeKind::Round);
        makeBlock(s, {side * (30.f + 5 * (i % 4)), 0, -130.f + i * 27}, {2.2f, 1.2f, 1.8f}, 20.f * i, 0);
    }
}

void course(Scene& s) {
    // 1: a kicker and its landing over a gap.
    solidRamp(s, {0, 0, -118}, 0, {7, 1.8f, 9});
    solidRamp(s, {0, 0, -86}, 180, {7, 1.8f, 11});
    // 2: the bridge over a dry riverbed: up a ramp, along a deck on four
    // piers (a car can pass under it too), down again.
    solidRamp(s, {0, 0, -60}, 0, {7, 3, 12});
    GameObject& deck = makeBlock(s, {0, 2.4f, -40}, {7, 0.6f, 28}, 0, 0);
    deck.setName("bridge");
    addSolidBox(deck, {7, 0.6f, 28}, {0, 0.3f, 0});
    for (float x : {-2.9f, 2.9f})
        for (float z : {-49.f, -31.f})
            addSolidBox(makeBlock(s, {x, 0, z}, {0.8f, 2.4f, 0.8f}, 0, 2), {0.8f, 2.4f, 0.8f}, {0, 1.2f, 0});
    solidRamp(s, {0, 0, -20}, 180, {7, 3, 12});
    makeGround(s, {0, 0.015f, -40}, {44, 8}, Surface::Concrete);  // the riverbed's dried mud
    for (float x : {-3.6f, 3.6f}) makeBarrier(s, {x, 3, -53.5f}, {x, 3, -26.5f}, 0.7f);
    // 3: a slalom of oil drums.
    static MeshPtr drum = [] {
        MeshBuilder b;
        b.cylinder({0, 0.45f, 0}, {0, 1, 0}, 0.3f, 0.9f, 10, {0, 0}, {1, 1}, true);
        return b.build();
    }();
    for (int i = 0; i < 6; ++i) {
        const Vec3 at{i % 2 ? 3.f : -3.f, 0, -4.f + i * 6};
        GameObject& d = kit::part(s, "drum", nullptr, drum,
                                  {kit::matte(i % 3 ? kit::rgb(40, 90, 170) : kit::rgb(200, 60, 40))}, true);
        d.transform().setPosition(at);
        addSolidBox(d, {0.6f, 0.9f, 0.6f}, {0, 0.45f, 0});
    }
    // 4: the half-pipe.
    halfPipe(s, {0, 0, 40}, 40, 8, 5);
    // 5: the big jump over a row of scrapped cars.
    solidRamp(s, {0, 0, 108}, 0, {8, 3.2f, 14});
    for (int i = 0; i < 4; ++i) makeParkedCar(s, (i * 3) % 10, {-4.5f + i * 3, 0, 123}, 0);
    solidRamp(s, {0, 0, 138}, 180, {8, 2.6f, 14});
    // The finish.
    makeGate(s, kEnd, 0, 16, "finishgate");
}

GameObject& makeStuntCoin(Scene& s, const StuntCoinPlan& plan, MissionUi& ui) {
    GameObject& coin = s.createObject(plan.name);
    coin.transform().setPosition(plan.center);
    auto& zone = coin.addComponent<SphereCollider>();
    zone.isTrigger = true;
    zone.radius = 1.5f;
    coin.addComponent<AudioSource>().clip = sounds::coin();
    auto& script = coin.addComponent<stuntcoins>();
    script.prize = kCoinPrize;
    script.infopanel = ui.infopanel;
    script.infotext = ui.infotext;
    GameObject& look = makeCoin(s, {}, 0.8f);
    look.transform().setParent(&coin.transform(), false);
    look.addComponent<MenuTurntable>().degreesPerSecond = 120;
    // Lit by nothing but itself: a coin should shine from any side.
    if (auto* r = look.getComponent<MeshRenderer>()) r->materials[0].unlit = true;
    return coin;
}

}  // namespace

Vec3 stunttestStartPoint() { return {0, 0, -150}; }
float stunttestStartYaw() { return 0; }
const std::vector<StuntCoinPlan>& stunttestCoins() {
    static const std::vector<StuntCoinPlan> coins = coinPlans();
    return coins;
}
Vec3 stunttestEndPoint() { return kEnd; }
int stunttestPrize() { return kPrize; }
int stunttestCoinPrize() { return kCoinPrize; }

void buildStunttest(Scene& s) {
    desert(s);
    course(s);
    MissionBase base = makeMissionBase(s, stunttestStartPoint(), stunttestStartYaw());
    // The camera stays put until the start button switches its script on.
    base.chase->stunttest = true;
    base.chase->damping = 2;
    base.chase->setEnabled(false);

    GameObject& end = s.createObject("endpoint");
    end.transform().setPosition(kEnd);
    auto& finish = end.addComponent<BoxCollider>();
    finish.isTrigger = true;
    finish.size = {16, 5, 3};
    finish.center = {0, 2.5f, 0};
    end.addComponent<AudioSource>().clip = sounds::success();
    auto& manager = end.addComponent<stunttestmanager>();
    manager.prize = kPrize;
    GameObject& smoke = makeSandCloud(s);
    manager.sandsmoe = smoke.getComponent<ParticleSystem>();

    auto& watch = s.createObject("landingwatch").addComponent<LandingWatch>();
    watch.setup = base.setup;
    watch.course = &manager;
    watch.smoke = &smoke;

    stunttestmanager* m = &manager;
    DrivingHudActions actions = drivingHudActions(*base.chase, *base.setup);
    actions.reloadscene = [m] { m->reload(); };
    actions.goout = [m] { m->goout(); };
    DrivingHud hud = makeDrivingHud(s, actions);
    manager.reloadbutton = hud.reload;
    manager.gooutbutton = hud.leave;
    hud.reload->setActive(false);

    MissionUi ui = makeMissionUi(s);
    manager.infopanel = ui.infopanel;
    manager.infotext = ui.infotext;
    manager.startbutton = &makeMissionButton(
        s, ui, "startbutton", at(kTop, {0, -200}, {260, 90}), "Play", "play", [m] { m->starttest(); }, uicolors::kGood,
        40);
    manager.donebutton = &makeMissionButton(
        s, ui, "donebutton", at(kTop, {0, -200}, {260, 80}), "OK", "ok", [m] { m->goout(); }, uicolors::kGood, 36);
    manager.donebutton->setActive(false);
    for (const StuntCoinPlan& c : stunttestCoins()) makeStuntCoin(s, c, ui);
}

}  // namespace mivrel
