// The test circuit: a rounded rectangle, 860 m round, 16 m wall to wall.
// Long straights along z at x = +-85, short ones along x at z = +-145, four
// bends of 35 m radius. Cars start on the right-hand straight heading +z
// and go round anticlockwise seen from above (left-hand bends).
#include "content/scenes/testcircuit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/cars.h"
#include "content/models/car_models.h"
#include "content/models/world_models.h"
#include "content/race_track.h"
#include "content/scenes/scenes.h"
#include "driving/SmoothLookAtMain.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/route_follower.h"

namespace mivrel {

namespace {

constexpr float kHalfLong = 110;  // half the long straight
constexpr float kHalfShort = 50;  // half the short straight
constexpr float kBendRadius = 35;
constexpr float kWallHeight = 1.2f;
constexpr float kWallThickness = 0.6f;

// The centre line as a closed polyline: straights and bends, anticlockwise.
struct Leg {
    Vec3 a, b;
};

// Point on a bend centred at `c`, at angle `deg` (0 is +x, 90 is +z).
Vec3 onBend(Vec3 c, float r, float deg) {
    return {c.x + r * std::cos(deg * kDeg2Rad), 0, c.z + r * std::sin(deg * kDeg2Rad)};
}

// The centre line offset sideways by `off` (positive outwards), sampled so
// that no piece is longer than `step`.
std::vector<Vec3> outline(float off, float step) {
    const float r = kBendRadius + off;
    const float x = kHalfShort + kBendRadius + off;  // the long straights
    const float z = kHalfLong + kBendRadius + off;   // the short straights
    std::vector<Vec3> pts;
    auto straight = [&](Vec3 a, Vec3 b) {
        int n = std::max(1, int(std::ceil(distance(a, b) / step)));
        for (int i = 0; i < n; ++i) pts.push_back(lerp(a, b, float(i) / n));
    };
    auto bend = [&](Vec3 c, float from, float to) {
        float arc = std::fabs(to - from) * kDeg2Rad * std::max(r, 1.0f);
        int n = std::max(2, int(std::ceil(arc / step)));
        for (int i = 0; i < n; ++i) pts.push_back(onBend(c, r, from + (to - from) * float(i) / n));
    };
    straight({x, 0, -kHalfLong}, {x, 0, kHalfLong});      // right, heading +z
    bend({kHalfShort, 0, kHalfLong}, 0, 90);              // top right
    straight({kHalfShort, 0, z}, {-kHalfShort, 0, z});    // top, heading -x
    bend({-kHalfShort, 0, kHalfLong}, 90, 180);           // top left
    straight({-x, 0, kHalfLong}, {-x, 0, -kHalfLong});    // left, heading -z
    bend({-kHalfShort, 0, -kHalfLong}, 180, 270);         // bottom left
    straight({-kHalfShort, 0, -z}, {kHalfShort, 0, -z});  // bottom, heading +x
    bend({kHalfShort, 0, -kHalfLong}, 270, 360);          // bottom right
    return pts;
}

// A wall along a closed outline: one box per piece.
void buildWall(Scene& s, Transform& parent, const std::vector<Vec3>& pts, const std::string& name) {
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec3 a = pts[i], b = pts[(i + 1) % pts.size()];
        Vec3 d = b - a;
        float len = d.length();
        GameObject& w = s.createObject(name + std::to_string(i), &parent);
        w.transform().setPositionAndRotation((a + b) * 0.5f + Vec3{0, kWallHeight / 2, 0}, Quat::lookRotation(d / len));
        auto& box = w.addComponent<BoxCollider>();
        box.size = {kWallThickness, kWallHeight, len + kWallThickness};
        box.friction = 0.2f;
    }
}

}  // namespace

std::vector<Vec3> testCircuitCentreLine(float spacing) { return outline(0, spacing); }

// Two columns down the right-hand straight, 7.5 m apart: up to 20 cars
// stand clear of the bend behind them.
Vec3 testCircuitGridSlot(int n) {
    const float x = kHalfShort + kBendRadius;
    return {x + (n % 2 == 0 ? 3.5f : -3.5f), 0, 40.0f - 7.5f * float(n)};
}

void buildTestCircuit(Scene& s, const TestCircuitOptions& options) {
    GameObject& ground = s.createObject("ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().size = {2 * (kHalfShort + kBendRadius) + 80, 1,
                                               2 * (kHalfLong + kBendRadius) + 80};

    GameObject& walls = s.createObject("walls");
    buildWall(s, walls.transform(), outline(kCircuitTrackWidth / 2 + kWallThickness / 2, 6), "outer");
    buildWall(s, walls.transform(), outline(-kCircuitTrackWidth / 2 - kWallThickness / 2, 6), "inner");

    GameObject& route = s.createObject("circuit");
    auto& circuit = route.addComponent<WaypointCircuit>();
    int i = 0;
    for (Vec3 p : testCircuitCentreLine(10)) {
        GameObject& wp = s.createObject("waypoint" + std::to_string(i++), &route.transform());
        wp.transform().setPosition(p);
        circuit.waypoints.push_back(&wp.transform());
    }

    // What shows: the road with its run-off and barriers over the walls,
    // grass, a stand and trees round it, the sky. Drawn only: the walls and
    // the ground above hold the cars.
    TrackPlan look;
    look.controls = testCircuitCentreLine(10);
    // The start line just ahead of the grid.
    const Vec3 line = testCircuitGridSlot(0) + Vec3{-3.5f, 0, 12};
    size_t first = 0;
    for (size_t i = 0; i < look.controls.size(); ++i)
        if (distance(look.controls[i], line) < distance(look.controls[first], line)) first = i;
    std::rotate(look.controls.begin(), look.controls.begin() + long(first), look.controls.end());
    look.width = kCircuitTrackWidth - 4;
    look.runoff = 2;
    look.lift = 0.02f;
    look.drawnOnly = true;
    look.scenery = TrackScenery::Oval;
    look.seed = 5;
    buildTrack(s, look);
    GameObject& sun = makeSkyAndSun(s);

    const CarModelMaker model = [](Scene& sc, int index, Transform* parent) -> GameObject& {
        return makeCarModel(sc, index, parent);
    };
    int slot = 0;
    if (options.playerCar) {
        CarDescription desc;
        desc.carIndex = 0;
        desc.name = "playercar";
        desc.tag = "0";
        desc.player = true;
        desc.position = testCircuitGridSlot(slot++);
        desc.yaw = kCircuitGridYaw;
        desc.model = model;
        makeCar(s, desc);
    }
    for (int n = 1; n <= options.computerCars; ++n) {
        CarDescription desc;
        desc.carIndex = n % 10;
        desc.name = "autocar" + std::to_string(n);
        desc.tag = std::to_string(n);
        desc.computer = true;
        desc.circuit = &circuit;
        desc.position = testCircuitGridSlot(slot++);
        desc.yaw = kCircuitGridYaw;
        desc.model = model;
        makeCar(s, desc);
    }

    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    cam.addComponent<Camera>().isMain = true;
    cam.transform().setPosition(testCircuitGridSlot(0) + Vec3{0, 6, -10});
    auto& chase = cam.addComponent<SmoothLookAtMain>();
    chase.distance = 10;
    chase.height = 6;
    chase.sunLight = &sun;
}

void buildTestCircuit(Scene& s) { buildTestCircuit(s, TestCircuitOptions{}); }

}  // namespace mivrel
