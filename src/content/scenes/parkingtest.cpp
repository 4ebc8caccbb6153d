// The parking test "parkingtest": a walled car park on the edge of town,
// rows of painted bays with cars parked in them, bollards, lamps, and a
// shopping centre beyond the north wall. The car comes in at the west gate.
// Six levels, each a bay of its own: a wide open bay straight ahead, a bay
// between two parked cars, one behind bollards and a pillar, a narrow bay
// to reverse into against the south wall, a parallel slot along the east
// wall, and a tight corner bay boxed in by a wall, posts and a car.
//
// A level's bay carries the sensor, its trigger volume (the inside of the
// bay), its solid parts (the neighbours, posts and walls round it: touching
// them fails the level) and four boundary strips just outside its lines. A
// car standing cleanly in the bay overlaps the inside and none of the
// strips. The neighbours also stand as solid props of the car park, so
// they are solid before a level starts too.
#include "content/scenes/parkingtest.h"

#include <cmath>
#include <string>

#include "content/mission_scene.h"
#include "content/models/world_models.h"
#include "content/scenes/scenes.h"
#include "content/sounds/sounds.h"
#include "content/yard_props.h"
#include "flow/clicksound.h"
#include "missions/parkingsensor.h"
#include "missions/parkingtestmanager.h"
#include "missions/parkingwall.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "racing/gamemanager.h"

namespace mivrel {

namespace {

constexpr float kRowA = 30, kRowB = -30;  // centre lines of the north and south rows of bays
constexpr float kPitch = 3.3f;            // bay to bay along a row
constexpr float kRowStart = -41.1f;       // x of the first bay of a row
constexpr float kBayLength = 6;
constexpr float kStripWidth = 0.4f;  // the boundary strips just outside the lines
constexpr float kStripHeight = 1.3f;
constexpr float kSensorHeight = 1.6f;
const Color kBayGlow{1.0f, 0.82f, 0.2f, 1};

float rowX(int k) { return kRowStart + kPitch * k; }

const std::vector<ParkingBayPlan> kBays = {
    {{-24, 0, 0}, 90, {4.4f, 7.5f}},                // 0: wide and open, straight ahead of the gate
    {{rowX(7), 0, kRowA}, 0, {3.3f, kBayLength}},   // 1: between two parked cars
    {{rowX(16), 0, kRowA}, 0, {3.2f, kBayLength}},  // 2: behind bollards, by a pillar
    {{rowX(19), 0, kRowB}, 0, {2.9f, 5.9f}},        // 3: narrow, reversed in against the south wall
    {{46.0f, 0, 6}, 0, {2.7f, 7.2f}},               // 4: a parallel slot along the east wall
    {{rowX(24), 0, kRowA}, 0, {2.8f, 5.8f}},        // 5: a tight corner: wall, posts and a car
};

// One level while it is built: the level's object, its bay, and what
// touching counts as a hit.
struct LevelBuild {
    Scene& s;
    GameObject* level = nullptr;
    GameObject* bay = nullptr;
    const ParkingBayPlan& plan;

    Vec3 toBay(Vec3 world) const { return bay->transform().inverseTransformPoint(world); }
    // A solid part of the bay: a box in world space whose sides run along
    // the bay's (or across it, `across`).
    void solid(Vec3 worldCenter, Vec3 size, bool across = false) {
        addSolidBox(*bay, across ? Vec3{size.z, size.y, size.x} : size, toBay(worldCenter));
    }
    // A car parked next to the bay, facing `yaw` (the bay's or opposite).
    void neighbour(int carIndex, Vec3 base, float yaw) {
        makeParkedCar(s, carIndex, base, yaw);
        Vec3 c, size;
        parkedCarBox(carIndex, c, size);
        solid(base + Vec3{0, c.y, 0}, size,
              std::abs(wrapDegrees180(yaw - plan.yaw)) > 45 && std::abs(wrapDegrees180(yaw - plan.yaw)) < 135);
    }
    void bollard(Vec3 base) {
        makeBollard(s, base);
        solid(base + Vec3{0, 0.55f, 0}, {0.32f, 1.1f, 0.32f});
    }
    // A stretch of the car park's walls that counts as part of this bay.
    void wall(Vec3 from, Vec3 to) {
        const Vec3 d = to - from;
        const bool alongX = std::abs(d.x) > std::abs(d.z);
        const float len = alongX ? std::abs(d.x) : std::abs(d.z);
        const Vec3 size = alongX ? Vec3{len, 1.2f, 0.4f} : Vec3{0.4f, 1.2f, len};
        const bool bayAlongX =
            std::abs(wrapDegrees180(plan.yaw - 90)) < 45 || std::abs(wrapDegrees180(plan.yaw + 90)) < 45;
        solid((from + to) * 0.5f + Vec3{0, 0.6f, 0}, size, bayAlongX);
    }
};

// The bay of a level: sensor, inside, strips, glowing frame and marker.
LevelBuild makeLevel(Scene& s, int index, const ParkingBayPlan& plan) {
    GameObject& level = s.createObject("level" + std::to_string(index));
    GameObject& bay = s.createObject("bay", &level.transform());
    bay.transform().setPositionAndRotation(plan.center, Quat::euler(0, plan.yaw, 0));
    bay.addComponent<parkingsensor>();
    auto& inside = bay.addComponent<BoxCollider>();
    inside.isTrigger = true;
    inside.size = {plan.size.x, kSensorHeight, plan.size.y};
    inside.center = {0, kSensorHeight / 2, 0};

    const float hx = plan.size.x / 2, hz = plan.size.y / 2, w = kStripWidth;
    // 1 the far end, 2 the open end, 3 the right side, 4 the left side.
    const Vec3 strips[4][2] = {{{0, 0, hz + w / 2}, {plan.size.x + 2 * w, kStripHeight, w}},
                               {{0, 0, -hz - w / 2}, {plan.size.x + 2 * w, kStripHeight, w}},
                               {{hx + w / 2, 0, 0}, {w, kStripHeight, plan.size.y}},
                               {{-hx - w / 2, 0, 0}, {w, kStripHeight, plan.size.y}}};
    for (int i = 0; i < 4; ++i) {
        GameObject& strip = s.createObject("strip" + std::to_string(i + 1), &bay.transform());
        strip.transform().setLocalPosition(strips[i][0]);
        auto& box = strip.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = strips[i][1];
        box.center = {0, kStripHeight / 2, 0};
        auto& wall = strip.addComponent<parkingwall>();
        wall.whatiam = i + 1;
        wall.parkingspot = &bay;
    }
    makeGlowFrame(s, &bay.transform(), {}, 0, plan.size, kBayGlow);
    makeMarkerArrow(s, &bay.transform(), {}, kBayGlow);
    level.setActive(false);
    return LevelBuild{s, &level, &bay, plan};
}

void groundAndWalls(Scene& s) {
    GameObject& grass = makeGround(s, {0, 0, 0}, {420, 420}, Surface::Grass);
    addSolidBox(grass, {420, 1, 420}, {0, -0.5f, 0});
    makeGround(s, {0, 0.01f, 0}, {100, 72}, Surface::Asphalt);
    // Perimeter: walls north, south and east, the west side open at the gate.
    makeYardWall(s, {-48, 0, 34}, {48, 0, 34});
    makeYardWall(s, {-48, 0, -34}, {48, 0, -34});
    makeYardWall(s, {48.2f, 0, -34}, {48.2f, 0, 34});
    makeYardWall(s, {-48, 0, -34}, {-48, 0, -7});
    makeYardWall(s, {-48, 0, 7}, {-48, 0, 34});
    makeBarrier(s, {-52, 0, 7}, {-52, 0, 18});
    makeBarrier(s, {-52, 0, -18}, {-52, 0, -7});
    // The corner bay's side wall and the east lane's kerb line.
    makeYardWall(s, {39.95f, 0, 26.5f}, {39.95f, 0, 33.8f});
    makePaintedLine(s, {44.4f, 0, -30}, {44.4f, 0, 30}, 0.15f);
    // A road to the gate.
    makeRoad(s, {-210, 0, 0}, {-50, 0, 0}, 12);
}

// Painted bays along a row; `yaw` the way a car parked nose-in faces.
void paintRow(Scene& s, float z, float yaw, int from, int to) {
    for (int k = from; k <= to; ++k) makeParkingBay(s, {rowX(k), 0, z}, yaw, {3.1f, kBayLength});
}

void surroundings(Scene& s) {
    // The shopping centre beyond the north wall, offices to the east.
    addSolidBox(makeBuilding(s, {0, 0, 62}, {90, 12, 30}, 3), {90, 12, 30}, {0, 6, 0});
    addSolidBox(makeBuilding(s, {78, 0, 10}, {24, 30, 40}, 1), {24, 30, 40}, {0, 15, 0});
    addSolidBox(makeBuilding(s, {70, 0, -60}, {30, 18, 26}, 4), {30, 18, 26}, {0, 9, 0});
    for (int i = 0; i < 8; ++i) {
        makeTree(s, {-45.f + i * 12, 0, -44}, 6 + float(i % 3), i % 2 ? TreeKind::Round : TreeKind::Pine);
        makeTree(s, {-60.f, 0, -30.f + i * 9}, 7 + float(i % 2), TreeKind::Round);
    }
    // Lamps along the walls and at the ends of the middle rows.
    auto lamp = [&](Vec3 at, float yaw) { addSolidBox(makeStreetLamp(s, at, yaw), {0.25f, 6, 0.25f}, {0, 3, 0}); };
    for (float x : {-36.f, -12.f, 12.f, 36.f}) {
        lamp({x, 0, 34.6f}, 180);
        lamp({x, 0, -34.6f}, 0);
    }
    lamp({-11, 0, 0}, 90);
    lamp({35, 0, 0}, 270);
    // A barrier booth at the gate.
    addSolidBox(makeBlock(s, {-50.5f, 0, 9.5f}, {2.2f, 2.6f, 2.2f}, 0, 2), {2.2f, 2.6f, 2.2f}, {0, 1.3f, 0});
}

void parkedCars(Scene& s) {
    paintRow(s, kRowA, 0, 0, 24);
    paintRow(s, kRowB, 180, 0, 24);
    paintRow(s, 3.2f, 0, 10, 22);
    paintRow(s, -3.2f, 180, 10, 22);
    struct Spot {
        int k;
        float z, yaw;
        int car;
    };
    const Spot cars[] = {
        {0, kRowA, 0, 3},    {1, kRowA, 0, 1},    {3, kRowA, 180, 7},  {4, kRowA, 0, 0},    {10, kRowA, 0, 5},
        {11, kRowA, 0, 8},   {13, kRowA, 180, 2}, {19, kRowA, 0, 4},   {20, kRowA, 0, 6},   {22, kRowA, 0, 1},
        {2, kRowB, 180, 4},  {3, kRowB, 180, 8},  {5, kRowB, 0, 0},    {8, kRowB, 180, 2},  {9, kRowB, 180, 9},
        {12, kRowB, 180, 1}, {14, kRowB, 0, 7},   {15, kRowB, 180, 3}, {22, kRowB, 180, 5}, {11, 3.2f, 0, 0},
        {12, 3.2f, 0, 6},    {15, 3.2f, 180, 4},  {18, 3.2f, 0, 2},    {21, 3.2f, 0, 8},    {10, -3.2f, 180, 7},
        {13, -3.2f, 180, 1}, {14, -3.2f, 0, 3},   {17, -3.2f, 180, 5}, {20, -3.2f, 180, 9},
    };
    for (const Spot& c : cars) makeParkedCar(s, c.car, {rowX(c.k), 0, c.z}, c.yaw);
}

// The six levels and what stands round each bay.
std::vector<GameObject*> levels(Scene& s) {
    std::vector<GameObject*> out;
    const auto& bays = kBays;
    {  // 0: a wide bay in the open, two bollards beyond it.
        LevelBuild l = makeLevel(s, 0, bays[0]);
        makeParkingBay(s, bays[0].center, bays[0].yaw, bays[0].size);
        l.bollard(bays[0].center + Vec3{4.5f, 0, 2.9f});
        l.bollard(bays[0].center + Vec3{4.5f, 0, -2.9f});
        out.push_back(l.level);
    }
    {  // 1: between two parked cars, the north wall behind.
        LevelBuild l = makeLevel(s, 1, bays[1]);
        l.neighbour(2, {rowX(6), 0, kRowA}, 0);
        l.neighbour(7, {rowX(8), 0, kRowA}, 0);
        l.wall({rowX(6), 0, 34}, {rowX(8), 0, 34});
        out.push_back(l.level);
    }
    {  // 2: bollards at the mouth of the bay, a pillar and a car beside it.
        LevelBuild l = makeLevel(s, 2, bays[2]);
        const Vec3 c = bays[2].center;
        l.bollard({c.x - 1.95f, 0, c.z - 3.55f});
        l.bollard({c.x + 1.95f, 0, c.z - 3.55f});
        l.neighbour(5, {rowX(17), 0, kRowA}, 0);
        const Vec3 pillar{c.x - 1.95f, 0, c.z + 0.5f};
        addSolidBox(makeBlock(s, pillar, {0.5f, 2.6f, 0.6f}, 0, 1), {0.5f, 2.6f, 0.6f}, {0, 1.3f, 0});
        l.solid(pillar + Vec3{0, 1.3f, 0}, {0.5f, 2.6f, 0.6f});
        l.wall({rowX(15), 0, 34}, {rowX(17), 0, 34});
        out.push_back(l.level);
    }
    {  // 3: narrow, between two cars reversed in, the south wall at its back.
        LevelBuild l = makeLevel(s, 3, bays[3]);
        l.neighbour(1, {rowX(18), 0, kRowB}, 0);
        l.neighbour(6, {rowX(20), 0, kRowB}, 0);
        l.wall({rowX(18), 0, -34}, {rowX(20), 0, -34});
        out.push_back(l.level);
    }
    {  // 4: a parallel slot along the east wall between two parked cars.
        LevelBuild l = makeLevel(s, 4, bays[4]);
        const Vec3 c = bays[4].center;
        makePaintedLine(s, {c.x - 1.35f, 0, c.z - 3.6f}, {c.x - 1.35f, 0, c.z + 3.6f}, 0.12f);
        makePaintedLine(s, {c.x - 1.35f, 0, c.z - 3.6f}, {c.x + 1.35f, 0, c.z - 3.6f}, 0.12f);
        makePaintedLine(s, {c.x - 1.35f, 0, c.z + 3.6f}, {c.x + 1.35f, 0, c.z + 3.6f}, 0.12f);
        l.neighbour(0, {c.x, 0, c.z + 6.4f}, 0);
        l.neighbour(8, {c.x, 0, c.z - 6.4f}, 0);
        l.wall({48.2f, 0, c.z - 9}, {48.2f, 0, c.z + 9});
        out.push_back(l.level);
    }
    {  // 5: a tight corner bay: the side wall, posts at the mouth, a car.
        LevelBuild l = makeLevel(s, 5, bays[5]);
        const Vec3 c = bays[5].center;
        l.neighbour(4, {rowX(23), 0, kRowA}, 0);
        l.bollard({c.x - 1.75f, 0, c.z - 3.3f});
        l.bollard({c.x + 1.75f, 0, c.z - 3.3f});
        l.bollard({c.x - 1.75f, 0, c.z});
        l.wall({39.95f, 0, 26.5f}, {39.95f, 0, 33.8f});
        l.wall({rowX(23), 0, 34}, {39.9f, 0, 34});
        out.push_back(l.level);
    }
    return out;
}

}  // namespace

Vec3 parkingtestStartPoint() { return {-42, 0, 0}; }
float parkingtestStartYaw() { return 90; }
const std::vector<ParkingBayPlan>& parkingtestBays() { return kBays; }

void buildParkingtest(Scene& s) {
    groundAndWalls(s);
    surroundings(s);
    parkedCars(s);

    MissionBase base = makeMissionBase(s, parkingtestStartPoint(), parkingtestStartYaw());

    GameObject& managerObject = s.createObject("parkingtestmanager");
    auto& manager = managerObject.addComponent<parkingtestmanager>();
    auto& success = managerObject.addComponent<AudioSource>();
    success.clip = sounds::success();
    manager.levels = levels(s);

    makeDrivingHud(s, drivingHudActions(*base.chase, *base.setup));
    MissionUi ui = makeMissionUi(s);
    manager.infopanel = ui.infopanel;
    manager.infotext = ui.infotext;
    parkingtestmanager* m = &manager;
    GameObject& start = makeMissionButton(s, ui, "startbutton", at(kTop, {0, -200}, {260, 90}), "Play", "play", {},
                                          uicolors::kGood, 40);
    GameObject* startButton = &start;
    start.getComponent<Button>()->onClick = [m, startButton] {
        playClickSound();
        startButton->setActive(false);
        m->startparking();
    };
    manager.reloadbutton = &makeMissionButton(
        s, ui, "reloadbutton", at(kTop, {0, -200}, {260, 80}), "Reload", "relode", [m] { m->reloadlevel(); },
        uicolors::kBad, 34);
    manager.nextlvlbutton = &makeMissionButton(
        s, ui, "nextlvlbutton", at(kTop, {0, -200}, {260, 80}), "\u25B6\u25B6", "", [m] { m->reloadlevel(); },
        uicolors::kGood, 40);
    manager.reloadbutton->setActive(false);
    manager.nextlvlbutton->setActive(false);
    makeAssistView(s, base, ui);
}

}  // namespace mivrel
