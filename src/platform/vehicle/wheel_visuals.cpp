/*
 * Stores each visual's rotation relative to its physics wheel when linked, then reapplies it to
 * the wheel's current pose every late update.
 */
#include "platform/vehicle/wheel_visuals.h"

#include "platform/physics/wheel.h"

namespace mivrel {

void WheelVisuals::link(Wheel& wheel, Transform& visual) {
    Vec3 p;
    Quat q;
    wheel.getWorldPose(p, q);
    pairs_.push_back({&wheel, &visual, q.inverse() * visual.rotation()});
}

void WheelVisuals::apply() {
    for (const Pair& pr : pairs_) {
        if (pr.wheel->gameObject().destroyed() || pr.visual->gameObject().destroyed()) continue;
        Vec3 p;
        Quat q;
        pr.wheel->getWorldPose(p, q);
        // Offset goes on the right, undoing link()'s inverse: an unmoved wheel gives the original
        // rotation.
        pr.visual->setPositionAndRotation(p, q * pr.offset);
    }
}

void WheelVisuals::lateUpdate() { apply(); }

}  // namespace mivrel
