/*
 * Places the camera over the chase camera's target in each late update while the view is on, then
 * fits the outline's bars and wheel marks to that car's colliders and wheels. Nothing about the
 * car is kept between frames, so a change of target shows at once. Offsets are measured in the
 * car's frame and used in the outline's, which turns with the car's yaw only.
 */
#include "missions/top_down_assist.h"

#include <algorithm>
#include <string>
#include <vector>

#include "driving/SmoothLookAtMain.h"
#include "platform/physics/collider.h"
#include "platform/physics/wheel.h"
#include "platform/scene/scene.h"

namespace mivrel {

namespace {

// The footprint of a car, its lower body box in the car's frame, and the
// height of its highest collider (the outline lies just above the roof).
bool footprint(Transform& car, Vec3& center, Vec3& size, float& top) {
    Transform* group = car.find("colliders");
    Transform* body = car.find("colliders/CC_ME_Body_R4");
    // On failure the outputs are untouched, so the caller's defaults stand: 2 wide, 4.5 long, top
    // at 1.6.
    if (!group || !body) return false;
    auto* box = body->gameObject().getComponent<BoxCollider>();
    if (!box) return false;
    center = car.inverseTransformPoint(body->transformPoint(box->center));
    size = box->size;
    // `top` is only ever raised from the value passed in: starting at 1.6, a box centred at 1.5
    // and 0.6 high gives 1.8, while a lower one changes nothing.
    for (Transform* part : group->children())
        if (auto* b = part->gameObject().getComponent<BoxCollider>())
            top = std::max(top, car.inverseTransformPoint(part->transformPoint(b->center)).y + b->size.y / 2);
    return true;
}

Transform* childNamed(GameObject& root, const std::string& name) { return root.transform().find(name); }

}  // namespace

void TopDownAssist::toggle() {
    on_ = !on_;
    if (outline) outline->setActive(on_);
}

void TopDownAssist::lateUpdate() {
    if (!on_ || !chase || !chase->target) {
        // Also hides an outline that was switched on elsewhere while the view is off. With the
        // view on but no target, the outline is left as it was.
        if (outline && outline->activeSelf() && !on_) outline->setActive(false);
        return;
    }
    Transform& car = *chase->target;
    const Vec3 p = car.position();
    // Straight down, the car's heading pointing up the screen.
    Vec3 ahead = car.forward();
    ahead.y = 0;
    // A car standing on its nose or tail has no heading along the ground, and a zero vector gives
    // no direction to normalise, so world forward is used.
    if (ahead.sqrLength() < 1e-6f) ahead = Vec3::forward();
    transform().setPosition(p + Vec3{0, height, 0});
    transform().setRotation(Quat::lookRotation(Vec3{0, -1, 0}, ahead.normalized()));
    placeOutline(car);
}

void TopDownAssist::placeOutline(Transform& car) {
    if (!outline) return;
    Vec3 c{}, size{2, 1, 4.5f};
    float top = 1.6f;
    footprint(car, c, size, top);
    Transform& o = outline->transform();
    // On the car's roof line, flat, turning with the car about the vertical only.
    const float yaw = car.eulerAngles().y;
    o.setPositionAndRotation(car.transformPoint({c.x, 0, c.z}) + Vec3{0, top + 0.15f, 0}, Quat::euler(0, yaw, 0));

    // Each bar is centred on its edge, and the added line width closes the corners: for a width of
    // 2 and a line of 0.12 the front bar is 2.12 long, ending flush with the outer sides of the
    // side bars.
    const float hx = size.x / 2, hz = size.z / 2, w = lineWidth;
    const Vec3 bars[4][2] = {{{0, 0, hz}, {size.x + w, 1, w}},
                             {{0, 0, -hz}, {size.x + w, 1, w}},
                             {{hx, 0, 0}, {w, 1, size.z + w}},
                             {{-hx, 0, 0}, {w, 1, size.z + w}}};
    for (int i = 0; i < 4; ++i)
        if (Transform* bar = childNamed(*outline, "frame" + std::to_string(i))) {
            bar->setLocalPosition(bars[i][0]);
            bar->setLocalScale(bars[i][1]);
        }

    std::vector<Wheel*> wheels = car.gameObject().getComponentsInChildren<Wheel>();
    for (int i = 0; i < 4; ++i) {
        Transform* mark = childNamed(*outline, "wheel" + std::to_string(i));
        if (!mark) continue;
        const bool has = static_cast<size_t>(i) < wheels.size();
        mark->gameObject().setActive(has);
        if (!has) continue;
        const Wheel& wheel = *wheels[static_cast<size_t>(i)];
        // Subtracts the same centre the outline was placed on, which makes the position local to
        // the outline.
        Vec3 at = car.inverseTransformPoint(wheel.transform().position()) - Vec3{c.x, 0, c.z};
        at.y = 0.02f;
        const float r = wheel.radius;
        mark->setLocalPosition(at);
        mark->setLocalRotation(Quat::euler(0, wheel.steerAngle, 0));
        if (Transform* shape = mark->find("shape")) shape->setLocalScale({0.3f + r * 0.2f, 1, r * 2});
    }
}

}  // namespace mivrel
