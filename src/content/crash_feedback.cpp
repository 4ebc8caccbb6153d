#include "content/crash_feedback.h"

#include <algorithm>
#include <cmath>

#include "driving/SmoothLookAtMain.h"
#include "platform/input/input_system.h"
#include "platform/physics/collision.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"

namespace mivrel {

void CrashFeedback::onCollisionEnter(const Collision& c) {
    if (c.contacts.empty()) return;
    // How fast the car went into the other side, not along it: scraping a
    // wall is not a crash.
    const float into = std::fabs(dot(c.relativeVelocity, c.contacts.front().normal));
    if (into < kHardCrash) return;
    last_ = std::clamp((into - kHardCrash) / (kFullCrash - kHardCrash), 0.25f, 1.0f);
    Engine::get().input().rumble(last_, 0.25f + 0.35f * last_);
    for (SmoothLookAtMain* cam : gameObject().scene().findObjectsOfType<SmoothLookAtMain>())
        if (cam->target == &transform()) cam->shake(last_);
}

}  // namespace mivrel
