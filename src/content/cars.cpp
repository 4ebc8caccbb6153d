#include "content/cars.h"

#include "content/car_lamps.h"
#include "content/car_tuning.h"
#include "content/crash_feedback.h"
#include "content/sounds/car_sounds.h"
#include "content/tyre_marks.h"
#include "driving/CarAIControl.h"
#include "driving/CarUserControl.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/nav_agent.h"
#include "platform/vehicle/route_follower.h"
#include "platform/vehicle/wheel_visuals.h"

namespace mivrel {

namespace {

constexpr float kGravity = 9.81f;
// Same order as the wheel arrays: even indices are left wheels, and the first two are at the
// front.
const char* const kWheelNames[4] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};

// Each part gets the tag explicitly here, and `local` is measured in the parent's frame.
GameObject& child(Scene& s, const std::string& name, Transform& parent, Vec3 local, const std::string& tag) {
    GameObject& g = s.createObject(name, &parent);
    g.transform().setLocalPosition(local);
    g.setTag(tag);
    return g;
}

// Depth-first search: a child is tested, then everything under it, before its next sibling, so the
// first match in that order wins when names repeat. `t` itself is not tested, and null means no
// match.
Transform* findDeep(Transform& t, const std::string& name) {
    for (Transform* c : t.children()) {
        if (c->gameObject().name() == name) return c;
        if (Transform* r = findDeep(*c, name)) return r;
    }
    return nullptr;
}

// The body: a low box from the sill to the waist, and the cabin above it.
void addColliders(Scene& s, Transform& car, const CarBodyShape& b, const std::string& tag) {
    GameObject& group = child(s, "colliders", car, {}, tag);
    GameObject& body = child(s, "CC_ME_Body_R4", group.transform(), {0, (b.sill + b.belt) / 2, 0}, tag);
    auto& lower = body.addComponent<BoxCollider>();
    // Centre and height together make the box span exactly sill to belt: with 0.3 and 0.9 the
    // centre is at 0.6 and the height is 0.6. This needs belt above sill.
    lower.size = {b.width, b.belt - b.sill, b.length};
    lower.friction = 0.3f;
    GameObject& cabin =
        child(s, "cabin", group.transform(), {0, (b.belt + b.roof) / 2, b.axleShift * 0.5f - 0.1f}, tag);
    auto& upper = cabin.addComponent<BoxCollider>();
    upper.size = {b.width * 0.86f, b.roof - b.belt, b.length * 0.5f};
    upper.friction = 0.3f;
}

// Computer drivers that take a circuit's bends at a sensible speed.
void tuneDriver(CarAIControl& ai) {
    ai.m_BrakeCondition = CarAIControl::TargetDirectionDifference;
    ai.m_CautiousMaxAngle = 28;
    ai.m_CautiousSpeedFactor = 0.2f;
    ai.m_CautiousAngularVelocityFactor = 20;
    ai.m_SteerSensitivity = 0.06f;
    ai.m_LateralWanderDistance = 1.5f;
}

}  // namespace

Car makeCar(Scene& s, const CarDescription& desc) {
    // A tuning in the description replaces the table's row, but carIndex still goes to the model
    // maker.
    const PlayerCarTuning& table = desc.tuning ? *desc.tuning : playerCarTuning(desc.carIndex);
    const CarTuning& t = table.drive;
    const CarBodyShape& b = table.body;
    Car car;

    GameObject& root = s.createObject(desc.name);
    root.setTag(desc.tag);
    root.transform().setPositionAndRotation(desc.position + Vec3{0, 0.05f, 0}, Quat::euler(0, desc.yaw, 0));
    car.root = &root;

    // Without a maker car.model stays null, which the later lookups check before searching.
    if (desc.model) car.model = &desc.model(s, desc.carIndex, &root.transform());
    addColliders(s, root.transform(), b, desc.tag);

    // Wheels hang from mounts placed so that, under the car's weight, each
    // wheel rests on the ground at its radius.
    const float staticCompression = t.mass * kGravity / 4 / t.spring;
    // For example, 1200 kg on springs of 30000 gives 1200 * 9.81 / 4 / 30000 = 0.098 m of
    // compression. With a radius of 0.35 and a suspension distance of 0.2 the mount is at 0.452.
    // The spring must not be zero.
    const float mountY = t.wheelRadius + t.suspensionDistance - staticCompression;
    GameObject& hub = child(s, "wheels", root.transform(), {}, desc.tag);
    for (int i = 0; i < 4; ++i) {
        const bool left = i % 2 == 0, front = i < 2;
        Vec3 at{(left ? -1 : 1) * b.track / 2, mountY, b.axleShift + (front ? 1 : -1) * b.wheelBase / 2};
        Transform* visual = car.model ? findDeep(car.model->transform(), kWheelNames[i]) : nullptr;
        if (visual) {
            // Physics wheels go where the model's wheels are.
            Vec3 v = root.transform().inverseTransformPoint(visual->position());
            // Only x and z come from the model. The height stays mountY, since it follows from the
            // suspension and not from the drawing.
            at.x = v.x;
            at.z = v.z;
        }
        GameObject& w =
            child(s, std::string("Wheel") + (front ? "F" : "R") + (left ? "L" : "R"), hub.transform(), at, desc.tag);
        Wheel& wheel = w.addComponent<Wheel>();
        wheel.radius = t.wheelRadius;
        wheel.suspensionDistance = t.suspensionDistance;
        wheel.spring = t.spring;
        wheel.damper = t.damper;
        wheel.grip = t.grip;
        wheel.slideGrip = t.slideGrip;
        wheel.rollInfluence = t.rollInfluence;
        car.wheels[i] = &wheel;
    }

    Rigidbody& rb = root.addComponent<Rigidbody>();
    rb.mass = t.mass;
    rb.drag = 0;
    rb.angularDrag = 0.1f;
    // Midway between the table's axles, which matches the equal quarter of the weight per wheel
    // assumed in staticCompression.
    rb.centerOfMass = {0, t.centreOfMassHeight, b.axleShift};
    car.body = &rb;

    CarController& cc = root.addComponent<CarController>();
    cc.tuning = t;
    for (int i = 0; i < 4; ++i) cc.wheels[i] = car.wheels[i];
    car.controller = &cc;
    if (desc.sceneSounds) addCarAudio(root, cc);  // its hum and tyres, heard when near the camera
    addCarTyres(root, cc);                        // marks on the road and smoke when its tyres slide

    if (car.model) {
        auto& visuals = root.addComponent<WheelVisuals>();
        // A wheel the model lacks is left unlinked, but its physics wheel still works at the
        // table's position.
        for (int i = 0; i < 4; ++i)
            if (Transform* v = findDeep(car.model->transform(), kWheelNames[i])) visuals.link(*car.wheels[i], *v);
    }

    if (car.model) {
        Transform* brake = findDeep(car.model->transform(), "brakelights");
        Transform* reverse = findDeep(car.model->transform(), "reverselights");
        // One kind of lamp is enough to add the component; the other pointer is then null.
        if (brake || reverse) {
            auto& lamps = root.addComponent<CarLamps>();
            lamps.car = &cc;
            lamps.brakeLights = brake ? &brake->gameObject() : nullptr;
            lamps.reverseLights = reverse ? &reverse->gameObject() : nullptr;
        }
    }

    GameObject* leftLight = nullptr;
    GameObject* rightLight = nullptr;
    if (car.model) {
        if (Transform* l = findDeep(car.model->transform(), "light1")) leftLight = &l->gameObject();
        if (Transform* r = findDeep(car.model->transform(), "light2")) rightLight = &r->gameObject();
    }
    // Each side falls back separately, so a model with only one headlight keeps it. The substitute
    // is an empty object at waist height on the nose, 35% of the width from the middle, and starts
    // switched off.
    if (!leftLight) {
        leftLight = &child(s, "leftfrontlight", root.transform(), {-b.width * 0.35f, b.belt, b.length / 2}, desc.tag);
        leftLight->setActive(false);
    }
    if (!rightLight) {
        rightLight = &child(s, "rightfrontlight", root.transform(), {b.width * 0.35f, b.belt, b.length / 2}, desc.tag);
        rightLight->setActive(false);
    }

    if (desc.player) {
        CarUserControl& user = root.addComponent<CarUserControl>();
        user.leftfrontlight = leftLight;
        user.rightfrontlight = rightLight;
        // A truck model's swivelling tractor unit.
        if (car.model)
            if (Transform* head = findDeep(car.model->transform(), "head")) user.truckhead = head;
        car.user = &user;
        root.addComponent<CrashFeedback>();
    }
    if (desc.computer) {
        // Created without a parent, so the car's own movement does not carry the target along. It
        // starts 8 m ahead, turned the same way as the car.
        GameObject& target = s.createObject(desc.name + " target");
        target.transform().setPositionAndRotation(root.transform().transformPoint({0, 0, 8}),
                                                  root.transform().rotation());
        car.target = &target;
        RouteFollower& follower = root.addComponent<RouteFollower>();
        follower.circuit = desc.circuit;
        follower.target = &target.transform();
        follower.lookAheadForTargetOffset = 6;
        follower.lookAheadForTargetFactor = 0.25f;
        follower.lookAheadForSpeedOffset = 12;
        follower.lookAheadForSpeedFactor = 1.4f;
        car.follower = &follower;
        NavAgent& agent = root.addComponent<NavAgent>();
        agent.setEnabled(false);  // only when the driver calls for it
        car.agent = &agent;
        CarAIControl& ai = root.addComponent<CarAIControl>();
        tuneDriver(ai);
        // The same transform the follower was given above, so the route and the driver meet in
        // this one object.
        ai.SetTarget(&target.transform());
        car.ai = &ai;
    }
    // Pointers for parts the description did not ask for are still null, so callers must check
    // user, ai, follower, agent, target and model.
    return car;
}

}  // namespace mivrel
