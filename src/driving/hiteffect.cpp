#include "driving/hiteffect.h"

#include <algorithm>

#include "flow/clicksound.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/render/renderer_components.h"
#include "platform/vehicle/car_controller.h"

namespace mivrel {

void hiteffect::fixedUpdate() {
    auto* drive = gameObject().getComponent<CarController>();
    stepMph_ = drive ? drive->currentSpeed() : 0;
}

void hiteffect::onCollisionEnter(const Collision& col) {
    if (col.contacts.empty()) return;
    const ContactPoint& first = col.contacts.front();
    if (!first.thisCollider || !first.thisCollider->gameObject().compareTag("0")) return;
    auto* drive = gameObject().getComponent<CarController>();
    // The speed the car came in at: by now the physics has taken the blow
    // off the body's velocity, so the reading of the step before counts.
    const float mph = drive ? std::max(drive->currentSpeed(), stepMph_) : 0;
    if (mph > kHardMph) {
        ++hardHits_;
        if (AudioSource* crash = soundObjectSource(2)) crash->play();
        if (hitefect) {
            hitefect->transform().setPosition(first.point);
            hitefect->setActive(true);
            if (auto* sparks = hitefect->getComponent<ParticleSystem>()) sparks->play();
        }
    } else if (mph > kLightMph) {
        if (AudioSource* knock = soundObjectSource(3)) knock->play();
    }
}

}  // namespace mivrel
