/*
 * Turns the city plan into mission places, builds the mission HUD, and stands the mission zones on
 * the streets. makeCityMissionHud has to run before makeCityZones, which binds the HUD's buttons,
 * texts and panels to the zone scripts. Each zone built by the zone template is a trigger box with
 * a painted marker, a flag on the minimap and its script. The taxi rides work through one manager
 * shared by the starters, with a destination and a pointer that it holds. Click handlers refer to
 * script components in the scene, so those scripts must live as long as their buttons.
 */
#include "content/city_missions.h"

#include "content/city_minimap.h"
#include "content/models/model_kit.h"
#include "content/models/vehicle_models.h"
#include "content/sounds/sounds.h"
#include "content/truck_camera_zone.h"
#include "content/ui_kit.h"
#include "content/yard_props.h"
#include "flow/errorpanel.h"
#include "language/textonlanguagechanger.h"
#include "missions/parkingtest.h"
#include "missions/racrtracks.h"
#include "missions/speedtest.h"
#include "missions/stunttest.h"
#include "missions/taximissions.h"
#include "missions/taxistarter.h"
#include "missions/truckstest.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"

namespace mivrel {

namespace {

constexpr float kZoneLength = 20;  // along the street
constexpr float kZoneHeight = 4;

// Middle of the street along z at column i, between junctions j and j + 1.
Vec3 midAlongZ(const CityPlan& p, int i, int j) {
    // There is one more street than there are blocks, so i may go up to blocksX, but j stops at
    // blocksZ - 1 because junction j + 1 is read too.
    return {p.streetX(i), p.corner.y, (p.streetZ(j) + p.streetZ(j + 1)) * 0.5f};
}
// Middle of the street along x at row j, between junctions i and i + 1.
Vec3 midAlongX(const CityPlan& p, int i, int j) {
    return {(p.streetX(i) + p.streetX(i + 1)) * 0.5f, p.corner.y, p.streetZ(j)};
}

// A frame painted round the zone on the road and an arch over it with a
// board in the zone's colour: seen from down the street, not in the way.
// With `own`, the zone's object carries the marker's renderer itself.
void zoneMarker(Scene& s, GameObject& zone, Vec3 size, Color color, bool own = false) {
    // Submesh 0 is the glowing paint and board, submesh 1 the matte posts; the materials in looks
    // must keep this order.
    MeshBuilder b(2);
    // The side strips are 0.5 wide and centred 0.4 m in from the edge, so they stay inside the
    // trigger volume. At y = 0.03 a strip 0.02 thick spans 0.02 to 0.04, just clear of the road
    // surface, which keeps the two from flickering.
    const float hx = size.x / 2 - 0.4f, hz = size.z / 2, w = 0.5f, y = 0.03f;
    b.setSubmesh(0);
    b.box({-hx, y, 0}, {w, 0.02f, size.z});
    b.box({hx, y, 0}, {w, 0.02f, size.z});
    b.box({0, y, -hz}, {2 * hx, 0.02f, w});
    b.box({0, y, hz}, {2 * hx, 0.02f, w});
    // The board spans 5.1 to 6.1 m, leaving 5.1 m of clear height under the arch.
    b.box({0, 5.6f, 0}, {2 * hx, 1.0f, 0.25f});
    b.setSubmesh(1);
    // The posts run from the ground to 5.6 m and so end inside the board, with no gap.
    for (float x : {-hx, hx}) b.box({x, 2.8f, 0}, {0.35f, 5.6f, 0.35f});
    std::vector<Material> looks{kit::glowing(color), kit::matte({0.3f, 0.32f, 0.36f, 1})};
    if (own) kit::addRenderer(zone, b.build(), looks);  // hidden and shown by its script: not batched
    else kit::part(s, "marker", &zone.transform(), b.build(), looks, true);
}

// Builds the zone in its own axes, x across the street and z along it. The box, marker and flag
// all hang on one object, so a caller can turn the whole zone afterwards to suit a street along x.
template <class Script>
Script& zone(Scene& s, const char* name, Vec3 at, Vec3 size, Color color, bool ownMarker = false) {
    GameObject& g = s.createObject(name);
    g.transform().setPosition(at);
    auto& box = g.addComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = size;
    // Raised by half its height so that the box stands on the ground: a height of 4 covers 0 to 4.
    box.center = {0, size.y / 2, 0};
    zoneMarker(s, g, size, color, ownMarker);
    // The flag hangs 30 m up, below the minimap cameras that look down on it. makeCityZones looks
    // it up by the name "map flag", so the two names must match.
    makeMapMarker(s, "map flag", &g.transform(), 9, color).transform().setLocalPosition({0, 30, 0});
    return g.addComponent<Script>();
}

// A mission button on the right edge, hidden until its zone shows it.
GameObject& missionButton(Scene& s, Transform* c, const char* name, const char* label, Color color) {
    // These buttons all take the same spot on the right edge, so only one should show at a time.
    GameObject& b = makeButton(s, name, c, at(kRight, {-24, 70}, {250, 76}), label, {}, color, 28);
    b.setActive(false);
    return b;
}

// Replaces any handler the button already had. The object must carry a Button, as the result is
// used unchecked.
void onClick(GameObject& button, std::function<void()> fn) { button.getComponent<Button>()->onClick = std::move(fn); }

// The taxi starters (a yellow sign by the kerb, a yellow flag on the map),
// the destination marker (a green column of light) and the manager.
void taxi(Scene& s, const CityMissionPlaces& at, CityMissionHud& hud) {
    // The manager comes first because each starter keeps a pointer to it.
    GameObject& managerObject = s.createObject("taximissions");
    auto& manager = managerObject.addComponent<taximissions>();
    manager.infotext = hud.infotext;
    manager.infopanel = hud.infopanel;
    manager.clocktext = hud.taxiclock;
    manager.taketaxibutton = hud.taketaxibutton;
    manager.destinations = at.taxiDestinations;
    const Color yellow = kit::rgb(245, 196, 30);
    // Each starter pays 150 more than the one before: with four of them 400, 550, 700 and 850, in
    // the order of taxiStarters.
    int32_t prize = 400;
    int k = 0;
    for (Vec3 p : at.taxiStarters) {
        GameObject& g = s.createObject("taxistarter" + std::to_string(k++));
        g.transform().setPosition(p);
        auto& box = g.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {7, 4, 14};
        box.center = {0, 2, 0};
        MeshBuilder b(2);
        b.setSubmesh(0);
        // The post stands 3.2 m to the side, near the edge of the 7 m wide volume, which leaves
        // the lane free.
        b.box({3.2f, 1.6f, 0}, {0.2f, 3.2f, 0.2f});
        b.setSubmesh(1);
        b.box({3.2f, 3.6f, 0}, {0.3f, 0.9f, 1.8f});
        b.box({0, 0.03f, 0}, {3.5f, 0.02f, 12});
        kit::part(s, "taxi sign", &g.transform(), b.build(),
                  {kit::matte({0.3f, 0.3f, 0.32f, 1}), kit::glowing(yellow)});
        makeMapMarker(s, "map flag", &g.transform(), 8, yellow).transform().setLocalPosition({0, 30, 0});
        auto& starter = g.addComponent<taxistarter>();
        starter.taketaxibutton = hud.taketaxibutton;
        starter.rideforcashbutton = hud.rideforcashbutton;
        starter.taximissionmain = &manager;
        starter.prize = prize;
        prize += 150;
        g.setActive(false);
        manager.taxistarters.push_back(&g);
    }

    GameObject& dest = s.createObject("taxidestination");
    MeshBuilder b;
    // 14 m tall and centred at 7 m, so the column's foot rests on the ground. It is drawn double
    // sided below, which keeps it visible from inside.
    b.cylinder({0, 7, 0}, {0, 1, 0}, 3, 14, 16, {0, 0}, {1, 1}, false);
    Material beam = kit::glowing({0.2f, 0.95f, 0.35f, 0.45f});
    beam.transparent = true;
    beam.doubleSided = true;
    kit::part(s, "beam", &dest.transform(), b.build(), {beam});
    makeMapMarker(s, "map flag", &dest.transform(), 10, {0.2f, 0.95f, 0.35f, 1})
        .transform()
        .setLocalPosition({0, 30, 0});
    // Hidden only once it is complete; the manager keeps the pointer it needs to show it.
    dest.setActive(false);
    manager.destination = &dest;
    GameObject& pointer = makeMapMarker(s, "taxipointer", nullptr, 7, {0.2f, 0.95f, 0.35f, 1}, 3.5f);
    pointer.setActive(false);
    manager.pointer = &pointer;
    // The handler copies this pointer and so depends on the manager component alone, not on this
    // function's locals.
    taximissions* m = &manager;
    onClick(*hud.taketaxibutton, [m] { m->taketaxi(); });
}

// An articulated truck parked on the quay of the harbour block by the
// trucks zone, with the ground round it where the chase camera passes
// through it.
void harbourTruck(Scene& s, const CityMissionPlaces& at) {
    GameObject& truck = makeParkedTruck(s, at.harbourTruck, 180);
    GameObject& ground = s.createObject("bigtruckzone");
    // Only the truck's position is copied, not its turn. The box is long in z, so it fits only
    // while the truck stands along the z axis.
    ground.transform().setPosition(truck.transform().position());
    auto& box = ground.addComponent<BoxCollider>();
    box.isTrigger = true;
    const TruckModelInfo& info = truckModelInfo();
    // Leaves 8 m free on each side of the truck and 10 m at each end.
    box.size = {info.width + 16, 8, info.length + 20};
    box.center = {0, 4, 0};
    ground.addComponent<TruckCameraZone>();
}

}  // namespace

CityMissionPlaces cityMissionPlaces(const CityPlan& p) {
    CityMissionPlaces m;
    // With 8 by 8 blocks this is street 4 between junctions 4 and 5. The zones below count from
    // the grid's edges, and blocksX - 2 and blocksZ - 2 need at least two blocks each way.
    m.raceZone = midAlongZ(p, p.blocksX / 2, p.blocksZ / 2);
    m.parkingZone = midAlongX(p, 0, 1);
    m.trucksZone = midAlongZ(p, p.blocksX, 1);
    m.stuntZone = midAlongZ(p, 0, p.blocksZ - 2);
    m.speedZone = midAlongX(p, p.blocksX - 2, 0);
    // On the quay between the warehouses and the containers of the harbour
    // block next to the trucks zone, up the kerb.
    m.harbourTruck = p.blockCenter(p.blocksX - 1, 1) + Vec3{3, 0.15f, 20};
    // Streets 2, 5 and 7 each way carry no traffic route.
    const int side[3] = {2, 5, 7};
    // Clamps to the last block of the shorter side, as one function serves both axes: with 6 by 8
    // blocks, 7 becomes 5. On such a small grid streets 5 and 7 fall together and places repeat.
    const auto inGrid = [&](int i) { return std::min(i, std::min(p.blocksX, p.blocksZ) - 1); };
    m.taxiStarters = {p.laneAlongZ(inGrid(side[0]), inGrid(2), 40), p.laneAlongZ(inGrid(side[1]), inGrid(3), 40),
                      p.laneAlongZ(inGrid(side[2]), inGrid(6), 40), p.laneAlongZ(inGrid(side[0]), inGrid(6), 40)};
    // Three streets by four rows give 12 destinations, some of them equal where inGrid clamps.
    for (int i : side)
        for (int j : {1, 3, 5, 7}) m.taxiDestinations.push_back(p.laneAlongZ(inGrid(i), inGrid(j), 55));
    return m;
}

// As wide as the street, so a car driving through cannot pass beside the zone. The size is in the
// zone's own axes and holds for the turned zones as well.
Vec3 cityZoneSize(const CityPlan& p) { return {p.street, kZoneHeight, kZoneLength}; }

CityMissionHud makeCityMissionHud(Scene& s, int canvasOrder) {
    CityMissionHud hud;
    GameObject& canvas = makeCanvas(s, "mission hud", canvasOrder);
    hud.canvas = &canvas;
    Transform* c = &canvas.transform();

    hud.racetracksbutton = &missionButton(s, c, "racetracksbutton", "Race Tracks", uicolors::kButton);
    hud.parkingtestbutton = &missionButton(s, c, "parkingtestbutton", "Parking Test", uicolors::kButton);
    hud.truckstestbutton = &missionButton(s, c, "truckstestbutton", "Trucks Test", uicolors::kButton);
    hud.speedtestbutton = &missionButton(s, c, "speedtestbutton", "Speed Test", uicolors::kAccent);
    labelOf(*hud.speedtestbutton)->color = uicolors::kBackdrop;
    hud.taketaxibutton = &missionButton(s, c, "taketaxibutton", "Take Taxi", kit::rgb(240, 190, 30));
    labelOf(*hud.taketaxibutton)->color = uicolors::kBackdrop;
    GameObject& clock =
        makeText(s, "taxiclock", c, at(kTopRight, {-24, -100}, {250, 56}), "", 34, kit::rgb(250, 200, 40));
    clock.setActive(false);
    hud.taxiclock = clock.getComponent<Text>();
    hud.rideforcashbutton = &makeButton(s, "rideforcashbutton", c, at(kRight, {-24, 70}, {250, 76}), "ride for cash",
                                        {}, uicolors::kGood, 26);
    labelOf(*hud.rideforcashbutton)->gameObject().addComponent<textonlanguagechanger>().whatami = "rideforcash";

    GameObject& alarm =
        makeCanvasPanel(s, "policealarmpanel", c, at(kTop, {0, -96}, {460, 84}), {0.55f, 0.08f, 0.1f, 0.9f});
    // The inset of 170 on the right keeps the text clear of the cancel button, which takes 164:
    // 150 wide and 14 from the edge.
    makeText(s, "policealarmtext", &alarm.transform(), stretch(16, 8, 170, 8), "POLICE", 34, uicolors::kText,
             TextAlign::MiddleLeft);
    hud.cancelbutton = &makeButton(s, "cancelpolice", &alarm.transform(), at(kRight, {-14, 0}, {150, 58}), "cancel", {},
                                   uicolors::kButtonDark, 24);
    labelOf(*hud.cancelbutton)->gameObject().addComponent<textonlanguagechanger>().whatami = "cancel";
    // The cancel button is a child of the panel, so it is hidden and shown with it.
    alarm.setActive(false);
    hud.policealarmpanel = &alarm;

    // Starts 188 below the top, 8 under the alarm panel, which begins at 96 and is 84 high, so
    // both can show together.
    GameObject& count = makeText(s, "countdowntext", c, at(kTop, {0, -188}, {220, 70}), "180", 54, uicolors::kAccent);
    count.setActive(false);
    hud.countdowntext = count.getComponent<Text>();

    GameObject& info = makeCanvasPanel(s, "infopanel", c, at(kCenter, {0, 60}, {700, 80}));
    GameObject& infoText = makeText(s, "infotext", &info.transform(), stretch(10), "", 30, uicolors::kText);
    info.addComponent<errorpanel>();
    info.setActive(false);
    hud.infopanel = &info;
    hud.infotext = infoText.getComponent<Text>();
    return hud;
}

const std::vector<Vec3>& citySpeedTestStages() {
    // Each Vec3 packs one stage as speed, seconds and prize: the first asks for 60 km/h over 5 s
    // for 100. The list is built on the first call and shared after that.
    static const std::vector<Vec3> stages{
        {60, 5, 100}, {80, 6, 200}, {100, 6, 350}, {120, 7, 500}, {135, 8, 800}, {150, 8, 1200},
    };
    return stages;
}

void makeCityZones(Scene& s, const CityPlan& plan, CityMissionHud& hud, Text* speedometer) {
    const CityMissionPlaces at = cityMissionPlaces(plan);
    const Vec3 size = cityZoneSize(plan);

    auto& race = zone<racrtracks>(s, "racetrackszone", at.raceZone, size, {0.95f, 0.75f, 0.15f, 1});
    race.racetracksbutton = hud.racetracksbutton;
    race.rideforcashbutton = hud.rideforcashbutton;
    // The handler refers to the script component itself, so it stays valid after this function
    // returns.
    onClick(*hud.racetracksbutton, [&race] { race.racetracksclick(); });

    // This one stands on a street along x: turned a quarter.
    auto& park = zone<parkingtest>(s, "parkingzone", at.parkingZone, size, {0.25f, 0.55f, 0.95f, 1});
    park.parkingtestbutton = hud.parkingtestbutton;
    park.rideforcashbutton = hud.rideforcashbutton;
    // Turned after zone() has built everything, so the box, arch and flag turn together and the 20
    // m length now runs along x.
    park.transform().setEulerAngles({0, 90, 0});
    onClick(*hud.parkingtestbutton, [&park] { park.parkingtestclick(); });

    auto& trucks = zone<truckstest>(s, "truckszone", at.trucksZone, size, {0.95f, 0.45f, 0.15f, 1});
    trucks.truckstestbutton = hud.truckstestbutton;
    trucks.rideforcashbutton = hud.rideforcashbutton;
    onClick(*hud.truckstestbutton, [&trucks] { trucks.truckstestclick(); });

    // Has no button on the HUD, so nothing is bound here.
    zone<stunttest>(s, "stuntzone", at.stuntZone, size, {0.85f, 0.2f, 0.75f, 1});

    // The speed test stands on a street along x, turned a quarter like the
    // parking zone, with a long straight ahead of it.
    auto& speed = zone<speedtest>(s, "speedtestzone", at.speedZone, size, {0.2f, 0.85f, 0.4f, 1}, true);
    speed.transform().setEulerAngles({0, 90, 0});
    speed.speedtestbutton = hud.speedtestbutton;
    speed.rideforcashbutton = hud.rideforcashbutton;
    // The ride-for-cash button serves the speed test in two roles, so a change to it affects both
    // fields.
    speed.startridebutton = hud.rideforcashbutton;
    speed.infopanel = hud.infopanel;
    speed.infotext = hud.infotext;
    speed.speedtestdata = citySpeedTestStages();
    speed.carspeedtext = speedometer;
    // The marker's renderer is on the zone object but the flag is a child, so hiding the one
    // leaves the other showing; the script needs this pointer to reach the flag.
    if (Transform* flag = speed.transform().find("map flag")) speed.mapflag = &flag->gameObject();
    auto& chime = speed.gameObject().addComponent<AudioSource>();
    chime.clip = sounds::success();
    onClick(*hud.speedtestbutton, [&speed] { speed.speedtestclick(); });

    taxi(s, at, hud);
    // The truck's place is worked out for every plan but used only with a harbour; the trucks zone
    // itself is made either way.
    if (plan.harbour) harbourTruck(s, at);
}

}  // namespace mivrel
