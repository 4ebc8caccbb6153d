#include "driving/SmoothLookAtMain.h"

#include <algorithm>
#include <cmath>

#include "driving/CarUserControl.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"

namespace mivrel {

namespace {
struct Preset {
    float distance, height;
};
// Camera distances by preset, in the trucks test and everywhere else.
constexpr Preset kTrucksPresets[4] = {{13, 10}, {20, 15}, {25, 20}, {28, 20}};
constexpr Preset kPresets[4] = {{10, 6}, {12, 8}, {20, 15}, {7, 4}};

float lerpAngle(float a, float b, float t) { return a + wrapDegrees180(b - a) * clampf(t, 0, 1); }

// Line of sight.
constexpr float kPivotHeight = 1.8f;  // metres over the car's ground point: above a car's roof
constexpr float kWallMargin = 0.45f;  // kept between the camera and what blocks it
constexpr float kThinWidth = 1.2f;    // narrower than this across (m): a post, a trunk
constexpr int kMaxSkips = 6;          // things passed through on one line
// Pushed in closer than this to the car (backed against a wall), the camera
// looks down on it from above instead of from its roof.
constexpr float kMinSight = 3.5f;
constexpr float kAboveHeight = 3.2f;  // over the pivot
constexpr float kAboveBack = 1.6f;    // towards where it wanted to be

// Crash shake.
constexpr float kShakeSeconds = 0.45f;
constexpr float kShakeMetres = 0.35f;  // at full strength, at its start

// A collider the camera may pass through: a narrow post, a trunk, a sign.
bool isThin(const Collider& c) {
    const Vec3 scale = c.transform().lossyScale();
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
        const float x = std::fabs(b->size.x * scale.x), z = std::fabs(b->size.z * scale.z);
        return std::max(x, z) < kThinWidth;
    }
    if (auto* sp = dynamic_cast<const SphereCollider*>(&c)) return 2 * sp->radius * std::fabs(scale.x) < kThinWidth;
    if (auto* cp = dynamic_cast<const CapsuleCollider*>(&c)) return 2 * cp->radius * std::fabs(scale.x) < kThinWidth;
    return false;  // meshes: ramps, ground, buildings
}
}  // namespace

void SmoothLookAtMain::awake() {
    bindCall("asigntarget", [this] { asigntarget(); });
    bindCall("camdamping", [this] { camdamping(); });
}

void SmoothLookAtMain::start() {
    if (!mainmenu) invoke("asigntarget", 0.1f);
    if (stunttest) invoke("camdamping", 2.0f);
}

void SmoothLookAtMain::asigntarget() {
    if (CarUserControl* player = Engine::get().findObjectOfType<CarUserControl>()) {
        target = &player->transform();
        testcar = &player->transform();
    }
}

void SmoothLookAtMain::camdamping() { damping = 5; }

void SmoothLookAtMain::camposchange() {
    campos_ = campos_ + 1 >= 4 ? 0 : campos_ + 1;
    const bool trucks = Engine::get().scenes().activeSceneName() == "truckstest";
    const Preset& p = trucks ? kTrucksPresets[campos_] : kPresets[campos_];
    distance = p.distance;
    height = p.height;
}

CarUserControl* SmoothLookAtMain::targetControls() const {
    return target ? target->gameObject().getComponent<CarUserControl>() : nullptr;
}

void SmoothLookAtMain::up() {
    if (auto* c = targetControls()) c->up();
}
void SmoothLookAtMain::down() {
    if (auto* c = targetControls()) c->down();
}
void SmoothLookAtMain::right() {
    if (auto* c = targetControls()) c->right();
}
void SmoothLookAtMain::left() {
    if (auto* c = targetControls()) c->left();
}
void SmoothLookAtMain::breakin() {
    if (auto* c = targetControls()) c->breakin();
}
void SmoothLookAtMain::breakout() {
    if (auto* c = targetControls()) c->breakout();
}
void SmoothLookAtMain::nothing1() {
    if (auto* c = targetControls()) c->nothing1();
}
void SmoothLookAtMain::nothing2() {
    if (auto* c = targetControls()) c->nothing2();
}
void SmoothLookAtMain::frontlights() {
    if (auto* c = targetControls()) c->frontlights();
}

Environment* SmoothLookAtMain::sky() {
    if (environment_) return environment_;
    if (Environment* own = gameObject().getComponent<Environment>()) return environment_ = own;
    // Searching a big scene every step would cost; look again now and then.
    if (skySearchIn_-- > 0) return nullptr;
    skySearchIn_ = 50;
    environment_ = gameObject().scene().findObjectOfType<Environment>();
    return environment_;
}

void SmoothLookAtMain::shake(float strength) {
    shakeStrength_ = std::max(shakeStrength_ * (shakeTime_ > 0 ? 1.0f : 0.0f), clampf(strength, 0, 1));
    shakeTime_ = kShakeSeconds;
}

// The shake is an offset laid over the view after each frame's updates and
// taken off again before the view moves, so it never builds up.
void SmoothLookAtMain::removeShake() {
    if (shakeOffset_.sqrLength() == 0) return;
    transform().setPosition(transform().position() - shakeOffset_);
    shakeOffset_ = {};
}

void SmoothLookAtMain::applyShake(float dt) {
    Transform& me = transform();
    shakeTime_ = std::max(0.0f, shakeTime_ - dt);
    const float t = float(gameTime().time);
    const float amp = kShakeMetres * shakeStrength_ * (shakeTime_ / kShakeSeconds);
    shakeOffset_ = Vec3{std::sin(t * 71.0f), std::sin(t * 53.0f + 1.3f), std::sin(t * 61.0f + 2.1f) * 0.5f} * amp;
    me.setPosition(me.position() + shakeOffset_);
}

void SmoothLookAtMain::fixedUpdate() {
    const float dt = gameTime().deltaTime;
    removeShake();
    // The sky turns a degree a second; the sun a full turn an hour.
    if (Environment* env = sky(); env && env->sky) env->sky->setFloat("_Rotation", float(gameTime().time));
    if (sunLight) {
        Transform& sun = sunLight->transform();
        sun.setRotation(Quat::angleAxis(0.1f * dt, Vec3::right()) * sun.rotation());
    }
    if (!actioncam && target) followView(dt);
    if (actioncam && testcar) actionViewStep(dt);
}

Vec3 SmoothLookAtMain::sightPivot() const {
    Transform* car = actioncam ? testcar : target;
    return car ? car->position() + Vec3::up() * kPivotHeight : transform().position();
}

Vec3 SmoothLookAtMain::keepInSight(Vec3 wanted) const {
    if (auto* own = gameObject().getComponent<Collider>(); own && !own->enabled) return wanted;  // passes through
    PhysicsWorld* world = gameObject().scene().findModule<PhysicsWorld>();
    if (!world) return wanted;
    const Vec3 pivot = sightPivot();
    const Vec3 line = wanted - pivot;
    const float length = line.length();
    if (length < 1e-3f) return wanted;
    const Vec3 dir = line / length;
    const float free = clearDistance(*world, pivot, dir, length);
    if (free >= length) return wanted;
    if (free >= kMinSight) return pivot + dir * free;
    // Backed against a wall: from above the car, if that is in sight.
    Vec3 back{dir.x, 0, dir.z};
    back = back.sqrLength() > 1e-6f ? back.normalized() : Vec3{};
    const Vec3 above = pivot + Vec3::up() * kAboveHeight + back * kAboveBack;
    const Vec3 toAbove = above - pivot;
    const float aboveLength = toAbove.length();
    if (clearDistance(*world, pivot, toAbove / aboveLength, aboveLength) >= aboveLength) return above;
    return pivot + dir * free;
}

float SmoothLookAtMain::clearDistance(const PhysicsWorld& world, Vec3 from, Vec3 dir, float length) {
    // Walk the line out, stepping past what the camera may see through.
    float start = 0;
    for (int i = 0; i < kMaxSkips; ++i) {
        RaycastHit hit;
        if (!world.raycast(from + dir * start, dir, length + kWallMargin - start, hit)) return length;
        const float at = start + hit.distance;
        const bool solid = hit.collider && !hit.rigidbody && !isThin(*hit.collider);
        if (solid) return std::max(at - kWallMargin, 0.0f);
        start = at + 0.05f;
    }
    return length;
}

void SmoothLookAtMain::followView(float dt) {
    Transform& me = transform();
    const Vec3 wanted = target->transformPoint({0, height, followBehind ? -distance : distance});
    // Damped towards the wanted point; from where the walls last let it be,
    // so it eases back out once the way is free.
    me.setPosition(keepInSight(lerp(me.position(), wanted, clampf(dt * damping, 0, 1))));
    const Vec3 look = target->position() - me.position();
    if (look.sqrLength() < 1e-12f) return;
    const Quat face = Quat::lookRotation(look, target->up());
    me.setRotation(smoothRotation ? slerp(me.rotation(), face, dt * rotationDamping) : face);
}

void SmoothLookAtMain::actionViewStep(float dt) {
    Rigidbody* rb = testcar->gameObject().getComponent<Rigidbody>();
    const Vec3 v = rb ? rb->velocity() : Vec3{};
    const Vec3 local = testcar->inverseTransformDirection(v);
    const float heading = testcar->eulerAngles().y;
    testrotationVector_.y = local.z < -10.5f ? heading + 180 : heading;
    if (Camera* cam = gameObject().getComponent<Camera>())
        cam->fieldOfView = testdefaultFOV + v.length() * testzoomRatio * dt;
}

void SmoothLookAtMain::lateUpdate() {
    const float dt = gameTime().deltaTime;
    removeShake();
    if (actioncam && testcar) actionViewLate(dt);
    if (shakeTime_ > 0) applyShake(dt);
}

void SmoothLookAtMain::actionViewLate(float dt) {
    Transform& me = transform();
    const float wantedHeading = testrotationVector_.y;
    const float wantedHeight = testcar->position().y + testheight;
    const float heading = lerpAngle(me.eulerAngles().y, wantedHeading, testrotationDamping * dt);
    const float h = lerpf(me.position().y, wantedHeight, testheightDamping * dt);
    Vec3 pos = testcar->position() - (Quat::euler(0, heading, 0) * Vec3::forward()) * testdistance;
    pos.y = h;
    me.setPosition(keepInSight(pos));
    me.lookAt(testcar->position());
}

}  // namespace mivrel
