// A running engine with an empty scene, stepped one physics step per frame.
#pragma once

#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/behaviour.h"
#include "test_support.h"

namespace mivrel::testing {

struct PhysicsFixture : EngineFixture {
    PhysicsFixture() {
        // The scene is opened at once, so scene() already works when the members of a derived
        // fixture are initialised.
        engine->scenes().registerScene("physics", [](Scene&) {});
        engine->scenes().openNow("physics");
    }
    Scene& scene() { return engine->scene(); }
    PhysicsWorld& world() { return scene().module<PhysicsWorld>(); }
    void steps(int n) { frames(n, Time::kFixedDeltaTime); }
    // The added half rounds to the nearest whole step. Without it, a quotient that comes out just
    // under a whole number would lose a step to truncation.
    void seconds(float s) { steps(int(s / Time::kFixedDeltaTime + 0.5f)); }

    GameObject& box(const std::string& name, Vec3 pos, Vec3 size, Transform* parent = nullptr) {
        GameObject& g = scene().createObject(name, parent);
        // A child's pos is a world position, whatever its parent's place, so position the parent
        // first. A root object's local and world positions are the same.
        if (parent) g.transform().setPosition(pos);
        else g.transform().setLocalPosition(pos);
        g.addComponent<BoxCollider>().size = size;
        return g;
    }
    GameObject& ground() { return box("ground", {0, -0.5f, 0}, {200, 1, 200}); }
    Rigidbody& body(GameObject& g, float mass = 1) {
        auto& rb = g.addComponent<Rigidbody>();
        rb.mass = mass;
        return rb;
    }
};

// Writes down every physics event its object receives.
class EventLog : public Behaviour {
public:
    std::vector<std::string> events;
    std::vector<Collision> collisions;

    void onTriggerEnter(Collider& c) override { events.push_back("trigger enter " + c.gameObject().name()); }
    void onTriggerStay(Collider& c) override { events.push_back("trigger stay " + c.gameObject().name()); }
    void onTriggerExit(Collider& c) override { events.push_back("trigger exit " + c.gameObject().name()); }
    void onCollisionEnter(const Collision& c) override { log("collision enter", c); }
    void onCollisionStay(const Collision& c) override { log("collision stay", c); }
    void onCollisionExit(const Collision& c) override { log("collision exit", c); }

    // The whole text has to match, name included, so a misspelt event counts as 0 rather than
    // failing.
    int count(const std::string& e) const {
        int n = 0;
        for (auto& s : events) n += s == e;
        return n;
    }
    void clear() {
        events.clear();
        collisions.clear();
    }

private:
    // The Collision is copied so that tests can read it after the callback. Only collisions are
    // stored, so once triggers are logged too, an index into events does not match one into
    // collisions.
    void log(const char* what, const Collision& c) {
        events.push_back(std::string(what) + " " + (c.collider ? c.collider->gameObject().name() : "?"));
        collisions.push_back(c);
    }
};

}  // namespace mivrel::testing
