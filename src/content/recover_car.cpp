/*
 * Moves a stuck car to a new spot, upright and at rest. recoverCar flattens the car's heading and
 * passes it to nearestRoad, which scans the road pieces; if none can be used, a downward ray looks
 * for ground. Both write into one Spot, filled beforehand with the car's own place and heading, so
 * finding nothing still leaves a usable result.
 */
#include "content/recover_car.h"

#include <cmath>
#include <limits>

#include "content/models/world_models.h"
#include "driving/SmoothLookAtMain.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene.h"

namespace mivrel {

namespace {

constexpr float kDrop = 0.3f;  // metres above the road: it settles onto its wheels

struct Spot {
    Vec3 point;
    float yaw = 0;
};

// The nearest point on the nearest road, in the lane on the right of the
// direction nearest to `heading`.
bool nearestRoad(Scene& s, Vec3 at, Vec3 heading, Spot& spot) {
    float best = std::numeric_limits<float>::max();
    for (RoadPiece* r : s.findObjectsOfType<RoadPiece>()) {
        Vec3 d = r->to - r->from;
        d.y = 0;
        const float len2 = d.sqrLength();
        if (len2 < 1e-6f) continue;
        // Clamped so the point stays on the piece: a car beyond the far end gets t = 1, the end
        // itself.
        const float t = clampf(dot(Vec3{at.x - r->from.x, 0, at.z - r->from.z}, d) / len2, 0, 1);
        const Vec3 p = r->from + (r->to - r->from) * t;
        // Squared and without height, so a road overhead counts as near as one below; on a tie the
        // first found stays.
        const float dist = Vec3{at.x - p.x, 0, at.z - p.z}.sqrLength();
        if (dist >= best) continue;
        best = dist;
        Vec3 dir = d / std::sqrt(len2);
        if (dot(dir, heading) < 0) dir = -dir;
        const Vec3 right = cross(Vec3::up(), dir);
        // A quarter of the width from the centre line is the middle of the right half: 3.5 m on a
        // 14 m road.
        spot.point = p + right * (r->width / 4);
        spot.yaw = std::atan2(dir.x, dir.z) * kRad2Deg;
    }
    return best < std::numeric_limits<float>::max();
}

}  // namespace

bool recoverCar(Transform& car) {
    Rigidbody* body = car.gameObject().getComponent<Rigidbody>();
    if (!body) return false;
    Scene& s = car.gameObject().scene();
    Vec3 heading = car.forward();
    heading.y = 0;
    if (heading.sqrLength() < 1e-6f) heading = car.up() * -1.0f;  // on its nose or tail
    heading.y = 0;
    if (heading.sqrLength() < 1e-6f) heading = Vec3::forward();
    heading = heading.normalized();

    Spot spot{car.position(), std::atan2(heading.x, heading.z) * kRad2Deg};
    if (!nearestRoad(s, car.position(), heading, spot)) {
        // No roads here: the ground under the car (past the car itself).
        if (PhysicsWorld* w = s.findModule<PhysicsWorld>()) {
            Vec3 from = car.position() + Vec3{0, 4, 0};
            RaycastHit hit;
            // A hit with a rigidbody, such as the car, is passed by starting the next ray 5 cm
            // below it, for four rays at most.
            for (int i = 0; i < 4 && w->raycast(from, -Vec3::up(), 60, hit); ++i) {
                if (!hit.rigidbody) {
                    spot.point = hit.point;
                    break;
                }
                from = hit.point - Vec3{0, 0.05f, 0};
            }
        }
    }
    car.setPositionAndRotation(spot.point + Vec3{0, kDrop, 0}, Quat::euler(0, spot.yaw, 0));
    body->setVelocity({});
    body->setAngularVelocity({});
    return true;
}

bool recoverPlayerCar(Scene& s) {
    auto* cam = s.findObjectOfType<SmoothLookAtMain>();
    return cam && cam->target && recoverCar(*cam->target);
}

}  // namespace mivrel
