// Laying out a race circuit: a closed centre line through a few control
// points, and from it the drawn road with its edge lines and kerbs, the
// run-off, the barriers that hold the cars, the start grid, the places of
// the three gates, the waypoint route and the scenery round it.
//
// The layout is plain numbers (samples every few metres along the centre
// line), so the scene builders, the tests and the demo can find a place on
// the track without looking at the built objects. The road and run-off are
// one mesh collider; the barriers are boxes. Both are static, so the
// navigation mesh is built from them with the scene.
#pragma once

#include <cstdint>
#include <vector>

#include "content/models/world_models.h"
#include "platform/core/math.h"

namespace mivrel {

class GameObject;
class Scene;
class WaypointCircuit;

enum class TrackScenery { Street, Oval, Hill, Desert };

struct TrackPlan {
    std::vector<Vec3> controls;  // the centre line passes through these, in driving order; y is the height
    float width = 14;            // road, edge line to edge line
    float runoff = 3;            // each side, from the road's edge to the barrier
    float bankDegrees = 0;       // the outer edge raised this much in the sharpest bend
    TrackScenery scenery = TrackScenery::Street;
    Surface ground = Surface::Grass;
    Surface runoffSurface = Surface::Grass;
    uint32_t seed = 1;   // places the scenery
    float lift = 0.05f;  // the road's surface above the control points' height
    // Only drawn: no colliders and no waypoint route (a scene that has its
    // own, like the test circuit).
    bool drawnOnly = false;
};

struct TrackSample {
    Vec3 position;   // on the centre line
    Vec3 forward;    // unit, along the road (with its slope)
    Vec3 right;      // unit, across the road to the right (with its banking)
    float distance;  // along the centre line from the start/finish line
    float turn;      // degrees per metre, positive turning right
};

struct TrackLayout {
    std::vector<TrackSample> samples;  // the first at the start/finish line
    float length = 0;
    float halfWidth = 7;   // road
    float halfClear = 10;  // road and run-off: where the barriers stand

    // The sample nearest `distance` along the line (any distance: it wraps).
    const TrackSample& at(float distance) const;
    // Distance across the ground from the centre line (xz), and the height
    // of the road there, for a point.
    float offCentre(Vec3 p) const;
    // A point `across` metres to the right of the centre line, `distance`
    // along it, on the road's surface.
    Vec3 point(float distance, float across) const;
    // Heading (degrees about y, 0 along +z) of the road at `distance`.
    float yawAt(float distance) const;
};

// Samples the closed centre line every `spacing` metres, starting at the
// first control point.
TrackLayout layOutTrack(const TrackPlan& plan, float spacing = 4);

// Start grid: slot 0 is the pole, two columns, 8 m between rows, the front
// row `kGridSetBack` metres behind the start/finish line.
constexpr float kGridSetBack = 10;
Vec3 trackGridSlot(const TrackLayout& layout, int slot);
float trackGridYaw(const TrackLayout& layout);

struct TrackBuilt {
    TrackLayout layout;
    WaypointCircuit* circuit = nullptr;
    int colliders = 0;
};

// Builds the whole circuit: ground, road, kerbs, barriers, grid, start
// gantry, grandstands and the scenery of its kind, and the waypoint route
// (an object named "circuit"). The gates themselves are the race rules'
// business (see race_scene).
TrackBuilt buildTrack(Scene& s, const TrackPlan& plan);

}  // namespace mivrel
