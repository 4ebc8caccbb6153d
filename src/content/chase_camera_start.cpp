/*
 * Gives the camera its first pose from the player's transform and the chase settings.
 */
#include "content/chase_camera_start.h"

#include "driving/SmoothLookAtMain.h"
#include "racing/gamemanager.h"

namespace mivrel {

void ChaseCameraStart::start() {
    if (!setup || !chase || !setup->theplayer) return;
    const Transform& car = setup->theplayer->transform();
    // With followBehind a distance of 6 becomes local z -6; otherwise +6, ahead of the car.
    const float behind = chase->followBehind ? -chase->distance : chase->distance;
    transform().setPosition(car.transformPoint({0, chase->height, behind}));
    transform().lookAt(car.position(), car.up());
}

}  // namespace mivrel
