/*
 * Small scenes are built from boxes, balls and bodies, stepped a known number of times, and then
 * checked by position, velocity, logged events, ray hits or the world's counts. Changes made
 * between steps, such as moving a transform or switching a collider off, are checked after a
 * further step, and the raycasts also come after a step. The expected numbers rest on a fixed step
 * of 0.02 s: a body at 10 m/s moves 0.2 m per step. Changing that step means working out the step
 * counts and bounds again.
 */
#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace mivrel::testing {
namespace {

TEST(PhysicsWorld, BodyFallsAndRestsOnStaticGround) {
    PhysicsFixture f;
    f.ground();
    GameObject& crate = f.box("crate", {0, 5, 0}, {1, 1, 1});
    Rigidbody& rb = f.body(crate, 10);
    f.steps(10);
    EXPECT_LT(crate.transform().position().y, 5.0f);
    EXPECT_LT(rb.velocity().y, -1.0f);
    f.steps(200);
    // The ground's top is at y = -0.5 + 0.5 = 0, so a crate 1 m high rests with its centre at 0.5.
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(rb.velocity().length(), 0.0f, 0.05f);
    EXPECT_EQ(f.world().bodyCount(), 1);
    EXPECT_EQ(f.world().staticCount(), 1);  // the crate is part of its body, not static
}

TEST(PhysicsWorld, SettingTheTransformTeleportsTheBodyAndKeepsItsVelocity) {
    PhysicsFixture f;
    GameObject& ball = f.scene().createObject("ball");
    ball.addComponent<SphereCollider>();
    Rigidbody& rb = f.body(ball);
    rb.useGravity = false;
    rb.setVelocity({5, 0, 0});
    f.steps(10);
    EXPECT_NEAR(ball.transform().position().x, 1.0f, 0.05f);
    // The next step has to start from this place instead of writing the body's old one back. One
    // step at 5 m/s then adds 0.1 m, giving x = 100.1.
    ball.transform().setPosition({100, 3, -7});
    f.steps(1);
    EXPECT_NEAR(ball.transform().position().x, 100.1f, 0.01f);
    EXPECT_NEAR(ball.transform().position().y, 3.0f, 0.01f);
    EXPECT_NEAR(ball.transform().position().z, -7.0f, 0.01f);
    EXPECT_NEAR(rb.velocity().x, 5.0f, 0.01f);
}

TEST(PhysicsWorld, ForcesInTheBodysOwnFrameAndCentreOfMass) {
    PhysicsFixture f;
    GameObject& g = f.box("b", {}, {1, 1, 1});
    g.transform().setRotation(Quat::euler(0, 90, 0));  // its forward is world +x
    Rigidbody& rb = f.body(g, 2);
    rb.useGravity = false;
    // 100 N on 2 kg is 50 m/s^2, which over 0.02 s gives 1 m/s. The turn puts it all on world x
    // and leaves z at 0.
    rb.addRelativeForce({0, 0, 100});  // 50 m/s^2 for one step
    f.steps(1);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-3f);
    EXPECT_NEAR(rb.velocity().z, 0.0f, 1e-3f);
    // An impulse is not multiplied by the step's length: 2 / 2 kg = 1 m/s at once. It is given in
    // world axes, so the body's turn does not matter here.
    rb.addForce({0, 0, 2}, ForceMode::Impulse);
    f.steps(1);
    EXPECT_NEAR(rb.velocity().z, 1.0f, 1e-3f);
}

// A trigger box at the origin; a body crossing it along x.
struct TriggerFixture : PhysicsFixture {
    // Members are initialised in this order, which also sets the creation order that event names
    // depend on: hull before nose. Both are placed while the car is still at the origin, so their
    // world positions serve as offsets, and the constructor then moves the car with its children
    // to x = -6.
    GameObject& gate = box("gate", {0, 0, 0}, {2, 4, 4});
    EventLog& gateLog = gate.addComponent<EventLog>();
    GameObject& car = scene().createObject("car");
    GameObject& hull = box("hull", {}, {1, 1, 1}, &car.transform());
    GameObject& nose = box("nose", {0.6f, 0, 0}, {0.2f, 0.2f, 0.2f}, &car.transform());
    Rigidbody& rb = body(car, 100);
    EventLog& carLog = car.addComponent<EventLog>();
    EventLog& hullLog = hull.addComponent<EventLog>();

    TriggerFixture() {
        gate.getComponent<BoxCollider>()->isTrigger = true;
        car.transform().setPosition({-6, 0, 0});
        rb.useGravity = false;
        rb.setVelocity({10, 0, 0});
    }
};

TEST(PhysicsWorld, TriggerReportsEnterOncePerBodyThenStaysThenExits) {
    TriggerFixture f;
    // The gate spans x = -1 to 1. The nose reaches 0.7 m ahead of the car's origin and the hull
    // 0.5 m behind it, so the body is inside from car x = -1.7 to 1.5.
    f.steps(100);  // 20 m: through the gate and well past it
    ASSERT_FALSE(f.gateLog.events.empty());
    // The gate sees the body once per step, however many of its colliders
    // are inside, named by the first of them in creation order: the nose
    // goes in first and the hull comes out last.
    EXPECT_EQ(f.gateLog.events.front(), "trigger enter nose");
    EXPECT_EQ(f.gateLog.events.back(), "trigger exit hull");
    // The sum over both names shows that the change from nose to hull on the way through is not
    // reported as a second enter.
    EXPECT_EQ(f.gateLog.count("trigger enter nose") + f.gateLog.count("trigger enter hull"), 1);
    EXPECT_EQ(f.gateLog.count("trigger exit nose") + f.gateLog.count("trigger exit hull"), 1);
    // Inside for about (2 + 1.2) m at 10 m/s = 16 steps, less the enter step.
    int stays = f.gateLog.count("trigger stay hull") + f.gateLog.count("trigger stay nose");
    EXPECT_GE(stays, 13);
    EXPECT_LE(stays, 17);
    // One enter, the stays and one exit make up the whole log, so the gate received no collision
    // events.
    EXPECT_EQ(int(f.gateLog.events.size()), stays + 2);
    // The body's object and the named collider's object hear of the gate too.
    EXPECT_EQ(f.carLog.count("trigger enter gate"), 1);
    EXPECT_EQ(f.carLog.count("trigger exit gate"), 1);
    EXPECT_EQ(f.carLog.count("trigger stay gate"), stays);
    // The hull hears the exit because it is the collider named at that moment.
    EXPECT_EQ(f.hullLog.count("trigger exit gate"), 1);
    // A trigger pushes nothing.
    EXPECT_NEAR(f.rb.velocity().x, 10.0f, 1e-3f);
}

// Destroys or deactivates whatever body stays in its trigger.
class Remover : public Behaviour {
public:
    bool deactivate = false;
    int stays = 0;
    void onTriggerStay(Collider& other) override {
        ++stays;
        // The collider handed in is a child of the car. Going up to the root removes the object
        // that holds the body, along with its other colliders.
        GameObject& root = other.transform().root().gameObject();
        if (deactivate) root.setActive(false);
        else root.scene().destroy(root);
    }
};

TEST(PhysicsWorld, DestroyingABodyInsideATriggerSendsNoMoreEventsAndFreesTheBody) {
    for (bool deactivate : {false, true}) {
        SCOPED_TRACE(deactivate ? "deactivate" : "destroy");
        TriggerFixture f;
        Remover& remover = f.gate.addComponent<Remover>();
        remover.deactivate = deactivate;
        // 60 steps would carry the car 12 m, from x = -6 to 6 and out of the gate. A single stay
        // therefore shows that it was gone from the next step on.
        f.steps(60);
        EXPECT_EQ(remover.stays, 1);
        EXPECT_EQ(f.gateLog.count("trigger exit hull"), 0);
        EXPECT_EQ(f.world().bodyCount(), 0);
        // The gate is a trigger and does not count as static. Zero also shows that the car's
        // colliders were not left behind as static ones.
        EXPECT_EQ(f.world().staticCount(), 0);
        if (deactivate) {
            // Back on: it is seen entering again, from where it stood.
            f.car.setActive(true);
            EXPECT_EQ(f.carLog.count("trigger exit gate"), 0);
            // The first entry is still in the log and has to go before the new one is counted.
            f.gateLog.clear();
            remover.deactivate = false;
            // The first step reports the enter and the second the stay, in which the remover
            // destroys the car. The hull is named this time because it already overlaps the gate
            // and was created before the nose.
            f.steps(2);
            EXPECT_EQ(f.gateLog.count("trigger enter hull"), 1);
            EXPECT_EQ(f.world().bodyCount(), 0);  // the remover destroyed it this time
        }
    }
}

TEST(PhysicsWorld, SwitchedOffColliderLeavesTheWorldAndItsTrigger) {
    TriggerFixture f;
    f.rb.setVelocity({0, 0, 0});
    // Placed in the gate before the first step and standing still, the car can only enter or leave
    // through the collider's switch.
    f.car.transform().setPosition({0, 0, 0});
    f.steps(3);
    EXPECT_EQ(f.gateLog.count("trigger enter hull"), 1);
    f.gate.getComponent<BoxCollider>()->enabled = false;
    f.gateLog.clear();
    f.steps(3);
    // Switching the trigger off sends no exit, so a listener that pairs enters with exits is left
    // with one open. Switching it on again gives a fresh enter.
    EXPECT_TRUE(f.gateLog.events.empty());
    EXPECT_EQ(f.world().triggerCount(), 0);
    f.gate.getComponent<BoxCollider>()->enabled = true;
    f.steps(1);
    EXPECT_EQ(f.gateLog.count("trigger enter hull"), 1);
}

TEST(PhysicsWorld, FallingThroughASwitchedOffFloor) {
    PhysicsFixture f;
    GameObject& floor = f.ground();
    floor.getComponent<BoxCollider>()->enabled = false;
    GameObject& crate = f.box("crate", {0, 2, 0}, {1, 1, 1});
    f.body(crate);
    // In 1.2 s the crate falls well below y = 0.5, where an enabled floor would have held it.
    f.steps(60);
    EXPECT_LT(crate.transform().position().y, -1.0f);
}

TEST(PhysicsWorld, CollisionNamesTheChildColliderAtEachContact) {
    PhysicsFixture f;
    // The near face is at x = 5 - 0.5 = 4.5. The bumper reaches 1 m ahead of the car, so contact
    // comes at about car x = 3.5, after 0.7 s or 35 of the 60 steps.
    GameObject& wall = f.box("wall", {5, 0, 0}, {1, 4, 4});
    EventLog& wallLog = wall.addComponent<EventLog>();
    GameObject& car = f.scene().createObject("car");
    f.box("hull", {}, {1, 1, 1}, &car.transform());
    GameObject& bumper = f.box("bumper", {0.75f, 0, 0}, {0.5f, 0.5f, 0.5f}, &car.transform());
    EventLog& bumperLog = bumper.addComponent<EventLog>();
    EventLog& carLog = car.addComponent<EventLog>();
    Rigidbody& rb = f.body(car, 50);
    rb.useGravity = false;
    rb.setVelocity({5, 0, 0});
    f.steps(60);

    ASSERT_GE(carLog.count("collision enter wall"), 1);
    const Collision& hit = carLog.collisions.front();
    EXPECT_EQ(hit.gameObject, &wall);
    EXPECT_EQ(hit.rigidbody, nullptr);
    ASSERT_FALSE(hit.contacts.empty());
    for (const ContactPoint& p : hit.contacts) {
        EXPECT_EQ(&p.thisCollider->gameObject(), &bumper);
        EXPECT_EQ(&p.otherCollider->gameObject(), &wall);
        EXPECT_LT(p.normal.x, -0.9f);  // out of the wall, towards the car
        EXPECT_NEAR(p.point.x, 4.5f, 0.05f);
    }
    // This is the speed of approach, 5 m/s before the hit, even though the contact itself stops
    // the car.
    EXPECT_GT(hit.relativeVelocity.x, 3.0f);
    // The bumper's own object hears of it, and so does the wall (seeing the car).
    EXPECT_EQ(bumperLog.count("collision enter wall"), 1);
    ASSERT_EQ(wallLog.count("collision enter bumper"), 1);
    const Collision& seen = wallLog.collisions.front();
    EXPECT_EQ(seen.rigidbody, &rb);
    // The event's gameObject is the one holding the body, while the logged name comes from the
    // child collider that touched.
    EXPECT_EQ(seen.gameObject, &car);
    // The normal points towards whichever side receives the event, so the wall sees the opposite
    // sign from the car.
    EXPECT_GT(seen.contacts.front().normal.x, 0.9f);
    EXPECT_EQ(&seen.contacts.front().thisCollider->gameObject(), &wall);
    // It stopped against the wall.
    EXPECT_LT(car.transform().position().x, 4.0f);
}

TEST(PhysicsWorld, CollisionEnterStayExit) {
    PhysicsFixture f;
    f.ground();
    GameObject& ball = f.scene().createObject("ball");
    ball.transform().setPosition({0, 1, 0});
    ball.addComponent<SphereCollider>();
    Rigidbody& rb = f.body(ball);
    EventLog& log = ball.addComponent<EventLog>();
    f.steps(100);
    EXPECT_EQ(log.count("collision enter ground"), 1);
    // Stays keep coming while the ball lies at rest, so they fill most of the 100 steps after it
    // lands.
    EXPECT_GT(log.count("collision stay ground"), 50);
    EXPECT_EQ(log.count("collision exit ground"), 0);
    log.clear();
    rb.setVelocity({0, 8, 0});
    // 0.4 s is long enough to leave the ground and too short to land again after going up at 8
    // m/s, so no second enter follows the exit.
    f.steps(20);
    EXPECT_EQ(log.count("collision exit ground"), 1);
    ASSERT_FALSE(log.collisions.empty());
    // An exit carries no contacts, so a handler must check for that before reading the first one.
    EXPECT_TRUE(log.collisions.back().contacts.empty());
}

TEST(PhysicsWorld, RaycastHonoursLayersAndTriggers) {
    PhysicsFixture f;
    GameObject& zone = f.box("zone", {0, 0, 3}, {2, 2, 1});
    zone.getComponent<BoxCollider>()->isTrigger = true;
    GameObject& glass = f.box("glass", {0, 0, 5}, {2, 2, 0.2f});
    glass.getComponent<BoxCollider>()->layer = 4;
    GameObject& car = f.scene().createObject("car");
    car.transform().setPosition({0, 0, 10});
    GameObject& hull = f.box("hull", {0, 0, 10}, {2, 2, 2}, &car.transform());
    Rigidbody& rb = f.body(car);
    // Kinematic, so gravity does not pull the car out of the ray's line.
    rb.isKinematic = true;
    f.steps(1);

    RaycastHit hit;
    // The direction has length 2, yet the distance is in metres: 5 - 0.1 = 4.9 to the glass. The
    // zone's face at 2.5 is nearer but is skipped, as triggers are by default.
    ASSERT_TRUE(f.world().raycast({0, 0, 0}, {0, 0, 2}, 100, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "glass");
    EXPECT_NEAR(hit.distance, 4.9f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

    // Clearing bit 4 of the mask lets the ray pass the glass on layer 4 and reach the hull's face
    // at 10 - 1 = 9.
    ASSERT_TRUE(f.world().raycast({0, 0, 0}, {0, 0, 1}, 100, hit, ~(1u << 4)));
    EXPECT_EQ(&hit.collider->gameObject(), &hull);
    EXPECT_EQ(hit.rigidbody, &rb);
    EXPECT_NEAR(hit.point.z, 9.0f, 1e-3f);

    ASSERT_TRUE(f.world().raycast({0, 0, 0}, {0, 0, 1}, 100, hit, PhysicsWorld::kAllLayers, QueryTriggers::Collide));
    EXPECT_EQ(hit.collider->gameObject().name(), "zone");

    EXPECT_FALSE(f.world().raycast({0, 0, 0}, {0, 0, 1}, 2.0f, hit));
    EXPECT_FALSE(f.world().raycast({0, 0, 0}, {0, 1, 0}, 100, hit));
}

TEST(PhysicsWorld, RaycastsHitAKilometresWideSlabEverywhere) {
    PhysicsFixture f;
    f.box("slab", {0, -0.5f, 0}, {5000, 1, 5000});
    GameObject& roof = f.box("roof", {300, 20, -700}, {2000, 1, 2000});
    roof.transform().setRotation(Quat::euler(0, 30, 0));
    f.steps(1);
    RaycastHit hit;
    // The slab's edges are at 2500, so each ray of the grid starts above it.
    for (float x = -2400; x <= 2400; x += 370)
        for (float z = -2400; z <= 2400; z += 410) {
            ASSERT_TRUE(f.world().raycast({x, 5, z}, {0, -1, 0}, 10, hit)) << x << ", " << z;
            EXPECT_NEAR(hit.distance, 5, 1e-3f);
            EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
            // Up through the rotated roof, where it is overhead.
            Vec3 local = roof.transform().inverseTransformPoint({x, 19.5f, z});
            // In the roof's own frame its rotation is gone, and a plain range test on x and z is
            // enough. The size is set on the collider and not as a scale, so local units are
            // metres and half the width is 1000.
            bool under = std::fabs(local.x) < 999 && std::fabs(local.z) < 999;
            EXPECT_EQ(f.world().raycast({x, 5, z}, {0, 1, 0}, 100, hit), under) << x << ", " << z;
        }
}

TEST(PhysicsWorld, KinematicBodyFollowsItsTransformAndPushesBodies) {
    PhysicsFixture f;
    f.ground();
    GameObject& pusher = f.box("pusher", {-3, 1, 0}, {1, 2, 3});
    Rigidbody& k = f.body(pusher);
    k.isKinematic = true;
    GameObject& crate = f.box("crate", {0, 0.5f, 0}, {1, 1, 1});
    f.body(crate, 5);
    f.steps(20);
    for (int i = 0; i < 100; ++i) {
        // 0.05 m per step is 2.5 m/s. The last move, i = 99, ends at -3 + 4.95 = 1.95, and the
        // crate's push must not shift the pusher from there. Its front face is then at 2.45, so
        // the crate has been driven past 2.2.
        pusher.transform().setPosition({-3 + 0.05f * i, 1, 0});
        f.steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 1.95f, 1e-4f);
    EXPECT_GT(crate.transform().position().x, 2.2f);
}

TEST(PhysicsWorld, MovingAChildColliderMovesItInsideTheCompound) {
    PhysicsFixture f;
    GameObject& car = f.scene().createObject("car");
    GameObject& arm = f.box("arm", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, &car.transform());
    Rigidbody& rb = f.body(car);
    rb.isKinematic = true;
    f.steps(1);
    RaycastHit hit;
    // The arm reaches only 0.25 m either side of x = 0, so a ray down at x = 3 finds nothing yet.
    EXPECT_FALSE(f.world().raycast({3, 5, 0}, {0, -1, 0}, 10, hit));
    // Only the child moves and the body stays where it is, so the hit after the next step shows
    // that the compound took up the new offset.
    arm.transform().setLocalPosition({3, 0, 0});
    f.steps(1);
    ASSERT_TRUE(f.world().raycast({3, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(&hit.collider->gameObject(), &arm);
}

}  // namespace
}  // namespace mivrel::testing
