/*
 * Disables the main camera's box collider once at start; SmoothLookAtMain::keepInSight takes a
 * disabled collider as leave to skip its wall check.
 */
#include "driving/bigtruckandcamera.h"

#include "platform/physics/collider.h"
#include "platform/scene/engine.h"

namespace mivrel {

void bigtruckandcamera::start() {
    if (GameObject* cam = Engine::get().findWithTag("MainCamera"))
        if (auto* box = cam->getComponent<BoxCollider>()) box->enabled = false;
}

}  // namespace mivrel
