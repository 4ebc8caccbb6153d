#include "driving/CarUserControl.h"

#include <cmath>

#include "platform/scene/engine.h"
#include "platform/vehicle/car_controller.h"

namespace mivrel {

void CarUserControl::awake() { m_Car = gameObject().getComponent<CarController>(); }

void CarUserControl::up() { v = 1; }
void CarUserControl::down() { v = -1; }
void CarUserControl::right() { h = 1; }
void CarUserControl::left() { h = -1; }
void CarUserControl::breakin() { handbreak = true; }
void CarUserControl::breakout() { handbreak = false; }
void CarUserControl::nothing1() { h = 0; }
void CarUserControl::nothing2() { v = 0; }

void CarUserControl::frontlights() {
    // The right light decides for both, so they always end up alike.
    const bool on = rightfrontlight && rightfrontlight->activeInHierarchy();
    if (rightfrontlight) rightfrontlight->setActive(!on);
    if (leftfrontlight) leftfrontlight->setActive(!on);
}

void CarUserControl::fixedUpdate() {
    // Any positive handbrake is full handbrake for the drive model.
    count = handbreak ? 20000.0f : 0.0f;
    if (m_Car) m_Car->move(h, v, v, count);
    if (truckhead && (gameObject().compareTag("truck") || gameObject().compareTag("0")))
        swingTruckHead(gameTime().deltaTime);
}

void CarUserControl::swingTruckHead(float dt) {
    if (h != 0) {
        truckhead->rotate({0, 2 * h * dt, 0});
        return;
    }
    // Back to straight at 10 degrees a second; the last 5 degrees snap, and
    // so does a head turned exactly half round (as read back from its
    // rotation, which carries a little rounding).
    const float y = truckhead->localEulerAngles().y;
    const bool halfRound = std::fabs(y - 180) < 1e-3f;
    if (y <= 5 || halfRound) truckhead->setLocalRotation(Quat::identity());
    else if (y < 180) truckhead->rotate({0, -10 * dt, 0});
    else truckhead->rotate({0, 10 * dt, 0});
}

}  // namespace mivrel
