/*
 * Measures a closed route of waypoints in metres and keeps a target moving along it ahead of a
 * car. The circuit caches points and running distances, and its public queries rebuild them when
 * the waypoint count changes. On a fixed step the follower brings progress_ up to the car's place,
 * then asks the circuit for two points further on, one for the target's position and one for its
 * rotation. Progress runs on past the length from lap to lap, and the circuit wraps it.
 */
#include "platform/vehicle/route_follower.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene.h"

namespace mivrel {

// ------------------------------------------------------------ WaypointCircuit

void WaypointCircuit::refresh() const {
    points_.clear();
    distances_.clear();
    for (Transform* t : waypoints)
        if (t) points_.push_back(t->position());
    // Null entries count here though they add no point, because the queries compare this with
    // waypoints.size(). Moving a waypoint leaves the count alone, so it needs an explicit
    // refresh().
    cachedCount_ = waypoints.size();
    if (points_.empty()) return;
    float d = 0;
    for (size_t i = 0; i < points_.size(); ++i) {
        distances_.push_back(d);
        d += distance(points_[i], points_[(i + 1) % points_.size()]);
    }
    // One entry more than there are points, so distances_[i + 1] also exists for the leg from the
    // last point back to the first.
    distances_.push_back(d);
}

float WaypointCircuit::length() const {
    if (cachedCount_ != waypoints.size() || distances_.empty()) refresh();
    return distances_.empty() ? 0.0f : distances_.back();
}

Vec3 WaypointCircuit::positionAt(float dist) const {
    const size_t n = points_.size();
    const float len = distances_.back();
    if (n == 1 || len <= 0) return points_.front();
    dist = std::fmod(dist, len);
    if (dist < 0) dist += len;
    // With distances 0, 10, 25, 40 and dist 12, the first larger entry is index 2, so the leg is 1
    // and t is 2/15.
    size_t i = size_t(std::upper_bound(distances_.begin(), distances_.end(), dist) - distances_.begin()) - 1;
    // Adding len to a tiny negative dist can round to len itself, which would give leg n.
    i = std::min(i, n - 1);
    const float seg = distances_[i + 1] - distances_[i];
    const float t = seg > 0 ? (dist - distances_[i]) / seg : 0.0f;
    const Vec3 p1 = points_[i], p2 = points_[(i + 1) % n];
    if (!smoothRoute || n < 3) return lerp(p1, p2, t);
    const Vec3 p0 = points_[(i + n - 1) % n], p3 = points_[(i + 2) % n];
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

Vec3 WaypointCircuit::position(float dist) const {
    if (cachedCount_ != waypoints.size() || distances_.empty()) refresh();
    if (points_.empty()) return transform().position();
    return positionAt(dist);
}

WaypointCircuit::RoutePoint WaypointCircuit::routePoint(float dist) const {
    if (cachedCount_ != waypoints.size() || distances_.empty()) refresh();
    if (points_.empty()) return {transform().position(), transform().forward()};
    Vec3 p = positionAt(dist);
    // The direction is the chord between points half a metre behind and ahead; if they coincide,
    // the circuit's own forward stands in.
    Vec3 d = (positionAt(dist + 0.5f) - positionAt(dist - 0.5f)).normalized();
    if (d.sqrLength() == 0) d = transform().forward();
    return {p, d};
}

float WaypointCircuit::nearestDistance(Vec3 p) const {
    if (cachedCount_ != waypoints.size() || distances_.empty()) refresh();
    const size_t n = points_.size();
    if (n < 2) return 0;
    float best = 0, bestSq = 1e30f;
    for (size_t i = 0; i < n; ++i) {
        // Legs are taken as straight even when smoothRoute is set, so on a curve the result is
        // approximate.
        Vec3 a = points_[i], b = points_[(i + 1) % n];
        Vec3 ab = b - a;
        float l2 = ab.sqrLength();
        float t = l2 > 0 ? clampf(dot(p - a, ab) / l2, 0, 1) : 0.0f;
        float sq = (a + ab * t - p).sqrLength();
        if (sq < bestSq) {
            bestSq = sq;
            best = distances_[i] + t * (distances_[i + 1] - distances_[i]);
        }
    }
    return best;
}

// --------------------------------------------------------------- RouteFollower

namespace {
constexpr float kSearchAhead = 24;  // metres of route searched for the car's place each step
constexpr float kSearchStep = 1.5f;
constexpr float kBeside = 4;  // metres off the route that still count as beside it
}  // namespace

int RouteFollower::laps() const {
    float len = circuit ? circuit->length() : 0.0f;
    return len > 0 ? int(std::floor(progress_ / len)) : 0;
}

void RouteFollower::start() {
    world_ = &gameObject().scene().module<PhysicsWorld>();
    placed_ = false;
}

void RouteFollower::findCarOnRoute() {
    float len = circuit->length();
    // Keeps the laps already driven: with a length of 100, progress 250 and a nearest distance of
    // 30, progress becomes 230.
    float lapStart = len > 0 ? std::floor(progress_ / len) * len : 0.0f;
    progress_ = lapStart + circuit->nearestDistance(transform().position());
    placed_ = true;
}

float RouteFollower::speed() {
    if (Rigidbody* rb = gameObject().getComponent<Rigidbody>()) return rb->velocity().length();
    return 0;
}

void RouteFollower::fixedUpdate() {
    if (!circuit || !target || circuit->length() <= 0) return;
    const uint64_t step = world_ ? world_->stepCount() : 0;
    // A pause (switched off, or deactivated) loses track: find the car again.
    if (!placed_ || step > lastStep_ + 1) findCarOnRoute();
    lastStep_ = step;

    // Move the progress point up to the car's place along the route: onwards
    // while the car is ahead of it; and if the car is not beside it then
    // (it cut a sharp corner), to the nearest of the next few metres.
    const Vec3 car = transform().position();
    // Steps along the route's tangent until the car is no longer ahead, at most 8 times, and
    // returns the squared distance left. It never moves progress_ back.
    auto project = [&] {
        for (int i = 0; i < 8; ++i) {
            WaypointCircuit::RoutePoint p = circuit->routePoint(progress_);
            float ahead = dot(car - p.position, p.direction);
            if (ahead <= 0.01f) return (car - p.position).sqrLength();
            progress_ += ahead;
        }
        return (car - circuit->position(progress_)).sqrLength();
    };
    if (project() > kBeside * kBeside) {
        float best = progress_;
        float bestSq = (circuit->position(progress_) - car).sqrLength();
        for (float d = kSearchStep; d <= kSearchAhead; d += kSearchStep) {
            float sq = (circuit->position(progress_ + d) - car).sqrLength();
            if (sq < bestSq) {
                bestSq = sq;
                best = progress_ + d;
            }
        }
        progress_ = best;
        project();
    }

    const float v = speed();
    // With the default look-aheads and a speed of 20, the target sits 7 m ahead and faces along
    // the route 14 m ahead.
    WaypointCircuit::RoutePoint aim =
        circuit->routePoint(progress_ + lookAheadForTargetOffset + lookAheadForTargetFactor * v);
    WaypointCircuit::RoutePoint facing =
        circuit->routePoint(progress_ + lookAheadForSpeedOffset + lookAheadForSpeedFactor * v);
    target->setPositionAndRotation(aim.position, Quat::lookRotation(facing.direction));
}

}  // namespace mivrel
