// Builders for the places the cars drive through: ground, roads, junctions,
// pavements, buildings, trees, ramps, coins, parking bays, barriers, gates,
// the sky and the sun. Each returns the object it made (static objects are
// marked for batching); colliders are the scene's business.
//
// A scene then reads like a description of the place:
//   makeGround(s, {0, 0, 0}, {600, 600});
//   makeRoad(s, {-200, 0, 0}, {200, 0, 0});
//   makeBuilding(s, {30, 0, 30}, {16, 24, 20}, 2);
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/scene/game_object.h"

namespace mivrel {

class Environment;
class GameObject;
class Scene;
class Transform;

enum class Surface { Grass, Sand, Asphalt, Concrete };

// A flat slab whose top is at `center.y`, `size` = (x, z) extent.
GameObject& makeGround(Scene& s, Vec3 center, Vec2 size, Surface surface = Surface::Grass);

enum class RoadKind { TwoLane, FourLane, Plain };
// A straight road from `from` to `to` (its centre line), `width` wide, lying
// just above the ground at their height.
GameObject& makeRoad(Scene& s, Vec3 from, Vec3 to, float width = 10, RoadKind kind = RoadKind::TwoLane);
// What a road object knows of itself: its centre line and width (a stuck car
// is put back on the nearest one).
struct RoadPiece : Component {
    Vec3 from, to;
    float width = 10;
};
// A square junction of `size` with crossing bands on its four sides.
GameObject& makeJunction(Scene& s, Vec3 center, float size = 10);
// A raised pavement (kerb 15 cm) covering `size` = (x, z).
GameObject& makePavement(Scene& s, Vec3 center, Vec2 size);

// How far the props are drawn in their full detail (metres from the
// camera): past these, coarser meshes stand in, which at that distance and
// in the haze look the same; lamp posts are left out altogether past
// kLampDrawnTo, where a post is thinner than half a pixel. Their colliders
// stay whatever is drawn.
constexpr float kBuildingPlainFrom = 110;  // the roof without its parapet and plant room
constexpr float kTreeCoarseFrom = 60, kTreeCoarsestFrom = 150, kTreeDrawnTo = 320;
constexpr float kLampPlainFrom = 45, kLampDrawnTo = 150;

// A block of `size` (x wide, y high, z deep) standing on `base`; style picks
// the facade (0..5). Tall buildings get a roof edge, low ones a shop front.
GameObject& makeBuilding(Scene& s, Vec3 base, Vec3 size, int style = 0, float yawDegrees = 0);

enum class TreeKind { Round, Pine };
GameObject& makeTree(Scene& s, Vec3 base, float height = 7, TreeKind kind = TreeKind::Round);

// A ramp rising along its forward (yaw) from 0 to size.y over size.z.
GameObject& makeRamp(Scene& s, Vec3 base, float yawDegrees, Vec3 size = {5, 1.6f, 9});
// A box obstacle (crates, concrete blocks).
GameObject& makeBlock(Scene& s, Vec3 base, Vec3 size, float yawDegrees = 0, int look = 0);
// A gold coin standing upright at `center` (not static: coins turn and go).
GameObject& makeCoin(Scene& s, Vec3 center, float radius = 0.7f);
// A parking bay outline, `size` = (width, length), its length along yaw.
GameObject& makeParkingBay(Scene& s, Vec3 center, float yawDegrees, Vec2 size = {3, 6});
// A painted line on the ground from `from` to `to` (lanes, grids on a yard).
GameObject& makePaintedLine(Scene& s, Vec3 from, Vec3 to, float width = 0.2f);
// A red-and-white barrier wall from `from` to `to`.
GameObject& makeBarrier(Scene& s, Vec3 from, Vec3 to, float height = 1.0f);
GameObject& makeTrafficCone(Scene& s, Vec3 base);
GameObject& makeStreetLamp(Scene& s, Vec3 base, float yawDegrees = 0);
// An arch over the road with a chequered banner (race gates, finish lines).
GameObject& makeGate(Scene& s, Vec3 center, float yawDegrees, float width = 12, const std::string& name = "gate");

// Particle effects, stopped until played: a cloud of sand thrown up behind
// a car (looping while played; `looping` may be switched off), and a burst
// of sparks for a crash (one shot). Aim them with the object's forward.
GameObject& makeSandCloud(Scene& s, Transform* parent = nullptr);
GameObject& makeCrashSparks(Scene& s, Transform* parent = nullptr);

// The sky, the fog and the sun of an outdoor scene. Returns the sun's object
// (the chase camera turns it); `env` is set to the scene's Environment.
GameObject& makeSkyAndSun(Scene& s, Environment** env = nullptr);

}  // namespace mivrel
