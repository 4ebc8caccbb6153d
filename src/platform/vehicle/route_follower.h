// A closed route of waypoints, and the follower that keeps a car's steering
// target moving along it ahead of the car.
//
// The follower runs while it is switched on (its enabled flag): every
// physics step it finds how far along the route its car has come, then puts
// the target a look-ahead further on (the look-ahead grows with the car's
// speed) and turns the target along the route a little further still, so a
// driver steering at the target sees the bends coming. When it is switched on
// again after a pause it first finds the car's place on the route afresh.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/scene/behaviour.h"

namespace mivrel {

class PhysicsWorld;

// The route: waypoint objects in driving order; the last joins the first.
class WaypointCircuit : public Component {
public:
    std::vector<Transform*> waypoints;
    bool smoothRoute = true;  // a Catmull-Rom curve through the points instead of straight legs

    struct RoutePoint {
        Vec3 position;
        Vec3 direction;  // unit, along the route
    };
    // The point `distance` metres along the route (any distance: it wraps).
    RoutePoint routePoint(float distance) const;
    // Its position only (cheaper).
    Vec3 position(float distance) const;
    float length() const;
    // Route distance of the point of the route nearest to `p`.
    float nearestDistance(Vec3 p) const;
    // Reads the waypoints' positions again (after moving them).
    void refresh() const;

private:
    Vec3 positionAt(float distance) const;
    mutable std::vector<Vec3> points_;
    mutable std::vector<float> distances_;  // route distance of each point; back() is the length
    mutable size_t cachedCount_ = 0;
};

class RouteFollower : public Behaviour {
public:
    WaypointCircuit* circuit = nullptr;
    Transform* target = nullptr;            // moved along the route
    float lookAheadForTargetOffset = 5;     // metres ahead of the car's place on the route
    float lookAheadForTargetFactor = 0.1f;  // plus this many seconds of the car's speed
    float lookAheadForSpeedOffset = 10;     // the target faces the route this far ahead
    float lookAheadForSpeedFactor = 0.2f;

    // How far along the route the car has come (grows past the length).
    float progressDistance() const { return progress_; }
    int laps() const;

    void start() override;
    void fixedUpdate() override;

private:
    void findCarOnRoute();
    float speed();
    PhysicsWorld* world_ = nullptr;
    float progress_ = 0;
    uint64_t lastStep_ = 0;
    bool placed_ = false;
};

}  // namespace mivrel
