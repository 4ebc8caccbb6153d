// The trucks test "truckstest": a container yard by the docks. Stacks of
// shipping containers in rows, floodlight masts, a fence round it with a
// gatehouse, a warehouse with loading doors on the north side and, in front
// of it, the delivery area marked in yellow. Articulated trucks wait at six
// places round the yard; level n brings out the first n.
#include "content/scenes/truckstest.h"

#include <string>

#include "content/car_tuning.h"
#include "content/mission_scene.h"
#include "content/models/model_kit.h"
#include "content/models/vehicle_models.h"
#include "content/models/world_models.h"
#include "content/scenes/scenes.h"
#include "content/sounds/sounds.h"
#include "content/yard_props.h"
#include "driving/bigtruckandcamera.h"
#include "driving/SmoothLookAtMain.h"
#include "flow/clicksound.h"
#include "missions/trucksensor.h"
#include "missions/trucktestmanager.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"

namespace mivrel {

namespace {

// Places and rotations pair up by index: yard() runs over the places and reads the rotation with
// the same index, so the two lists must keep the same length.
const std::vector<Vec3> kPlaces = {{-38, 0, -22}, {12, 0, -44}, {-62, 0, 22}, {24, 0, 4}, {-14, 0, 44}, {62, 0, -30}};
const std::vector<Vec3> kRotations = {{0, 30, 0}, {0, 90, 0}, {0, 0, 0}, {0, 200, 0}, {0, 270, 0}, {0, 330, 0}};
const Vec3 kDelivery{52, 0, 38};
// The second number is the extent along z, although a Vec2 calls it y.
const Vec2 kDeliverySize{16, 22};
const Color kYellow{1.0f, 0.8f, 0.1f, 1};

// containerBlock picks a paint modulo 6, so that number has to follow the length of this array.
const Color kContainerPaints[] = {kit::rgb(180, 52, 40),  kit::rgb(40, 92, 160),   kit::rgb(38, 130, 80),
                                  kit::rgb(210, 150, 40), kit::rgb(120, 120, 126), kit::rgb(150, 70, 120)};

// A stack of containers `rows` deep and `high` high, starting at `corner`.
void containerBlock(Scene& s, Vec3 corner, float yaw, int rows, int high, int seed) {
    // The row runs along the block's own x axis, 2.7 m a step, and yaw turns it about the corner:
    // at 90 degrees it lies along z instead.
    const Quat turn = Quat::euler(0, yaw, 0);
    // Every third row is one container lower, which breaks up the outline. With seed 0, five rows
    // and a height of 3, rows 0 and 3 get two containers and the others three. At a height of 1
    // such a row stays empty.
    for (int r = 0; r < rows; ++r)
        for (int h = 0; h < high - ((r + seed) % 3 == 0 ? 1 : 0); ++h) {
            const Vec3 at = corner + turn * Vec3{r * 2.7f, h * 2.6f, 0};
            // One row on shifts the index by 3 and one layer up shifts it by 5, both modulo 6, so
            // containers side by side or directly on top of each other never share a paint.
            makeContainer(s, at, yaw, kContainerPaints[(r * 3 + h * 5 + seed) % 6]);
        }
}

void yard(Scene& s) {
    GameObject& soil = makeGround(s, {0, 0, 0}, {420, 420}, Surface::Grass);
    // The box is 1 m thick and centred half a metre down, so its top lies level with the ground at
    // y = 0.
    addSolidBox(soil, {420, 1, 420}, {0, -0.5f, 0});
    // Raised by a centimetre, as two surfaces at the same height would flicker against each other.
    makeGround(s, {0, 0.01f, 0}, {170, 130}, Surface::Asphalt);
    // Dashed centre lines of the yard's lanes, and the truck places' frames.
    auto dashes = [&](Vec3 from, Vec3 to) {
        const Vec3 d = to - from;
        // The count is rounded down and the line is then split evenly, with the first half of each
        // step painted. The 164 m lane gives 27 steps of about 6.07 m. A line shorter than 6 m
        // gets no dashes.
        const int n = static_cast<int>(d.length() / 6);
        for (int i = 0; i < n; ++i) makePaintedLine(s, from + d * (float(i) / n), from + d * ((i + 0.5f) / n), 0.25f);
    };
    dashes({-84, 0, -45}, {80, 0, -45});
    dashes({0, 0, -44}, {0, 0, 60});
    dashes({-84, 0, 32}, {42, 0, 32});
    for (size_t i = 0; i < kPlaces.size(); ++i) {
        const Quat turn = Quat::euler(kRotations[i]);
        const Vec3 c = kPlaces[i];
        // Each frame is 4.4 by 11.2 m round the place and turns with the truck's rotation; the
        // modulo in the loop below joins the last corner to the first.
        const Vec3 corner[4] = {c + turn * Vec3{-2.2f, 0, -5.6f}, c + turn * Vec3{2.2f, 0, -5.6f},
                                c + turn * Vec3{2.2f, 0, 5.6f}, c + turn * Vec3{-2.2f, 0, 5.6f}};
        for (int k = 0; k < 4; ++k) makePaintedLine(s, corner[k], corner[(k + 1) % 4], 0.2f);
    }
    // Fence (barriers) round the yard, the gate on the west side.
    makeBarrier(s, {-85, 0, -65}, {85, 0, -65});
    makeBarrier(s, {-85, 0, 65}, {85, 0, 65});
    makeBarrier(s, {85, 0, -65}, {85, 0, 65});
    // The west side stops at z = -52 and goes on at z = -38. That leaves a gate of 14 m centred on
    // z = -45, where the 12 m wide road arrives.
    makeBarrier(s, {-85, 0, -65}, {-85, 0, -52});
    makeBarrier(s, {-85, 0, -38}, {-85, 0, 65});
    // These objects stay at the origin and carry their place in the box's centre, so the numbers
    // can be compared directly with the barrier ends above.
    for (float z : {-65.f, 65.f}) addSolidBox(s.createObject("fence"), {170, 1, 0.5f}, {0, 0.5f, z});
    addSolidBox(s.createObject("fence"), {0.5f, 1, 130}, {85, 0.5f, 0});
    // A length of 103 centred on 13.5 covers z from -38 to 65, and the 13 m box below covers -65
    // to -52. If the gate moves, both boxes must move with the barriers.
    addSolidBox(s.createObject("fence"), {0.5f, 1, 103}, {-85, 0.5f, 13.5f});
    addSolidBox(s.createObject("fence"), {0.5f, 1, 13}, {-85, 0.5f, -58.5f});
    addSolidBox(makeBlock(s, {-88, 0, -36}, {4, 3, 4}, 0, 2), {4, 3, 4}, {0, 1.5f, 0});  // gatehouse
    makeRoad(s, {-240, 0, -45}, {-86, 0, -45}, 12);

    // The warehouse with its loading doors behind the delivery area.
    addSolidBox(makeBuilding(s, {40, 0, 80}, {70, 11, 26}, 5), {70, 11, 26}, {0, 5.5f, 0});
    // The warehouse front is at z = 80 - 13 = 67, so the doors stand just before it. They are at x
    // = 28, 36, 44 and 52; the parked trucks below take the first three, and the last lines up
    // with the middle of the delivery area.
    for (int i = 0; i < 4; ++i) makeBlock(s, {28.f + i * 8, 0, 66.6f}, {5, 4.2f, 0.3f}, 0, 1);
    addSolidBox(makeBuilding(s, {-60, 0, 90}, {40, 22, 30}, 2), {40, 22, 30}, {0, 11, 0});

    // Rows of containers; lanes between them lead round the yard.
    containerBlock(s, {-20, 0, -4}, 0, 5, 3, 0);
    containerBlock(s, {-20, 0, 20}, 0, 5, 2, 1);
    containerBlock(s, {-60, 0, -8}, 90, 4, 2, 2);
    containerBlock(s, {40, 0, -10}, 0, 4, 3, 3);
    containerBlock(s, {-48, 0, 48}, 90, 3, 2, 4);
    containerBlock(s, {30, 0, -52}, 90, 4, 2, 5);
    // With a height of 1 and seed 1 the last row loses its only container, so this block is two
    // containers, not three.
    containerBlock(s, {74, 0, 6}, 0, 3, 1, 1);
    containerBlock(s, {-52, 0, -56}, 90, 2, 2, 2);
    containerBlock(s, {-34, 0, -56}, 90, 2, 3, 4);

    // Trucks backed up to the warehouse's loading doors.
    for (int i = 0; i < 3; ++i) makeParkedTruck(s, {28.f + i * 8, 0, 60}, 180);

    // Masts with a positive z are turned by 180 degrees and the others not at all, so the two long
    // sides face opposite ways.
    for (Vec3 p : {Vec3{-70, 0, -60}, Vec3{-70, 0, 60}, Vec3{0, 0, -60}, Vec3{0, 0, 60}, Vec3{78, 0, -58},
                   Vec3{78, 0, 58}, Vec3{36, 0, 20}})
        makeFloodlight(s, p, p.z > 0 ? 180.f : 0.f);
    for (int i = 0; i < 7; ++i) makeTree(s, {-100.f, 0, -50.f + i * 17}, 8, TreeKind::Pine);
}

// The area is built on the manager's own object, so the trigger box sits beside the
// trucktestmanager component.
void deliveryArea(Scene& s, trucktestmanager& m) {
    GameObject& area = m.gameObject();
    area.transform().setPosition(kDelivery);
    auto& box = area.addComponent<BoxCollider>();
    box.isTrigger = true;
    // The box is 4 m high and its centre is lifted by 2, so it stands on the ground instead of
    // reaching below it.
    box.size = {kDeliverySize.x, 4, kDeliverySize.y};
    box.center = {0, 2, 0};
    makeGlowFrame(s, &area.transform(), {}, 0, kDeliverySize, kYellow, 0.45f);
    // Hatching across the area.
    for (int i = -3; i <= 3; ++i) {
        // Seven stripes, 3 m apart, run from z = -9 to 9. Each slants by 2 m either way, so the
        // outermost ends reach 11 m, exactly half the area's depth. The lines take scene
        // positions, hence the added kDelivery, while the frame and the arrow are placed relative
        // to the area.
        const float z = i * 3.0f;
        makePaintedLine(s, kDelivery + Vec3{-kDeliverySize.x / 2 + 0.6f, 0, z - 2},
                        kDelivery + Vec3{kDeliverySize.x / 2 - 0.6f, 0, z + 2}, 0.3f);
    }
    makeMarkerArrow(s, &area.transform(), {0, 5, 0}, kYellow);
}

// The truck every truck is copied from: tag "truck", the player's input
// script, the drive model, the sensor round it and its marker.
GameObject& oneTruck(Scene& s) {
    CarDescription desc;
    desc.name = "truck";
    desc.tag = "truck";
    desc.player = true;
    desc.tuning = &truckTuning();
    desc.model = [](Scene& sc, int, Transform* parent) -> GameObject& { return makeTruckModel(sc, parent); };
    Car car = makeCar(s, desc);
    const TruckModelInfo& info = truckModelInfo();

    GameObject& marker = makeMarkerArrow(s, &car.root->transform(), {0, info.height + 0.5f, 0}, {0.3f, 1, 0.4f, 1});
    marker.setName("truckmarker");
    // The marker starts hidden; the sensor below receives a pointer to it as mysprite.
    marker.setActive(false);

    GameObject& sensorObject = s.createObject("trucksensor", &car.root->transform());
    auto& zone = sensorObject.addComponent<BoxCollider>();
    zone.isTrigger = true;
    // The zone reaches 3.5 m past the truck on either side and 3 m past each end. As a child of
    // the truck it moves along with it.
    zone.size = {info.width + 7, 3, info.length + 6};
    zone.center = {0, 1.5f, 0};
    sensorObject.addComponent<trucksensor>().mysprite = &marker;
    return *car.root;
}

}  // namespace

// On the lane inside the gate, 15 m past the fence line at x = -85.
Vec3 truckstestStartPoint() { return {-70, 0, -48}; }
float truckstestStartYaw() { return 90; }
// The reference is to a constant that lives as long as the program, but it must not be used while
// other files' globals are still being initialised.
const std::vector<Vec3>& truckstestPlaces() { return kPlaces; }
const std::vector<Vec3>& truckstestRotations() { return kRotations; }
Vec3 truckstestDeliveryPoint() { return kDelivery; }
Vec2 truckstestDeliverySize() { return kDeliverySize; }

void buildTruckstest(Scene& s) {
    yard(s);
    MissionBase base = makeMissionBase(s, truckstestStartPoint(), truckstestStartYaw());
    base.chase->distance = 11;
    base.chase->height = 6;
    s.createObject("bigtruckandcamera").addComponent<bigtruckandcamera>();

    GameObject& managerObject = s.createObject("deliveryarea");
    auto& manager = managerObject.addComponent<trucktestmanager>();
    managerObject.addComponent<AudioSource>().clip = sounds::success();
    manager.poss = kPlaces;
    manager.rots = kRotations;
    // The manager gets the function, not a finished truck: nothing in this builder calls it.
    manager.onetruck = oneTruck;
    deliveryArea(s, manager);

    makeDrivingHud(s, drivingHudActions(*base.chase, *base.setup));
    MissionUi ui = makeMissionUi(s);
    manager.infopanel = ui.infopanel;
    manager.infotext = ui.infotext;
    // The handlers copy this pointer, so they do not depend on this function's locals; the manager
    // must exist for as long as its buttons can be pressed.
    trucktestmanager* m = &manager;
    manager.startbutton = &makeMissionButton(
        s, ui, "startbutton", at(kTop, {0, -200}, {260, 90}), "Play", "play", [m] { m->starttrucktest(); },
        uicolors::kGood, 40);
    // It shares its place with the start button, so the two should not be shown together.
    manager.reloadbutton = &makeMissionButton(
        s, ui, "reloadbutton", at(kTop, {0, -200}, {260, 80}), "Reload", "relode", [m] { m->reloadlvl(); },
        uicolors::kBad, 34);
    // This runs the same handler as the reload button.
    manager.nextlvlbutton = &makeMissionButton(
        s, ui, "nextlvlbutton", at(kTop, {0, -290}, {260, 80}), "\u25B6\u25B6", "", [m] { m->reloadlvl(); },
        uicolors::kGood, 40);
    manager.usethisbutton = &makeMissionButton(
        s, ui, "usethisbutton", at(kBottom, {0, 110}, {340, 80}), "set car active", "active",
        [m] { m->usetargettruck(); }, uicolors::kAccent, 30);
    // These three start hidden, and the start button is not hidden here.
    manager.reloadbutton->setActive(false);
    manager.nextlvlbutton->setActive(false);
    manager.usethisbutton->setActive(false);
    manager.testtimetext = &makeMissionReadout(s, ui, "testtimetext", at(kTop, {-170, -24}, {200, 56}), "TIME");
    manager.truckscounttext = &makeMissionReadout(s, ui, "truckscounttext", at(kTop, {170, -24}, {200, 56}), "TRUCKS");
    makeAssistView(s, base, ui);
}

}  // namespace mivrel
