// Pieces of the mission yards: a parked car standing as a solid prop, a
// bollard, a stretch of wall, a shipping container, a floodlight mast, a glowing frame painted round a target area,
// and the static box colliders they stand on. Used by the parking test and
// the trucks test.
#pragma once

#include "platform/core/math.h"
#include "platform/render/image.h"

namespace mivrel {

class GameObject;
class Scene;
class Transform;
struct Color;

// A solid static box: `size` centred `center` in the object's own frame.
void addSolidBox(GameObject& g, Vec3 size, Vec3 center);

// Car model `carIndex` parked at `base` facing `yaw`, with a static
// collider round its body; its renderers are batched with the scenery.
GameObject& makeParkedCar(Scene& s, int carIndex, Vec3 base, float yaw);
// The articulated truck parked at `base` facing `yaw`, solid, batched with
// the scenery.
GameObject& makeParkedTruck(Scene& s, Vec3 base, float yaw);
// The box a car model's body fills, in the car's frame (centre, size).
void parkedCarBox(int carIndex, Vec3& center, Vec3& size);

// A yellow-and-black bollard standing at `base`, solid.
GameObject& makeBollard(Scene& s, Vec3 base, float height = 1.1f, float radius = 0.16f);
// A concrete wall from `from` to `to`, solid.
GameObject& makeYardWall(Scene& s, Vec3 from, Vec3 to, float height = 1.2f, float thickness = 0.4f);

// A shipping container of `size` (x, y, z) in colour `paint`, standing at
// `base` turned `yaw`, solid.
GameObject& makeContainer(Scene& s, Vec3 base, float yaw, Color paint, Vec3 size = {2.5f, 2.6f, 12.2f});
// A floodlight mast of `height` at `base`, its lamps facing `yaw`.
GameObject& makeFloodlight(Scene& s, Vec3 base, float yaw, float height = 12);

// A glowing frame of `size` (x, z) lying on the ground round `center`,
// turned `yaw` about the vertical, under `parent` when given (in its frame).
GameObject& makeGlowFrame(Scene& s, Transform* parent, Vec3 center, float yaw, Vec2 size, Color color,
                          float lineWidth = 0.18f);
// A glowing arrow hanging point-down over `center` (marks where to go).
GameObject& makeMarkerArrow(Scene& s, Transform* parent, Vec3 center, Color color);

}  // namespace mivrel
