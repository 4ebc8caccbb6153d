#include "driving/bigtruckandcamera.h"

#include "platform/physics/collider.h"
#include "platform/scene/scene.h"

namespace mivrel {

void bigtruckandcamera::start() {
    if (GameObject* cam = gameObject().scene().findWithTag("MainCamera"))
        if (auto* box = cam->getComponent<BoxCollider>()) box->enabled = false;
}

}  // namespace mivrel
