// The steps every mission zone of the city shares: recognising the player's
// car among the bodies that cross a trigger, showing and hiding a zone's
// start button against the ride-for-cash button, and leaving the city
// through a zone (a return point, then the zone's scene through the loading
// screen).
#pragma once

#include <string>

#include "platform/core/math.h"

namespace mivrel {

class Collider;
class GameObject;

// Whether the body that owns `other` (or, for a collider without a body, its
// own object) is the player's car, tag "0".
bool isPlayerCar(const Collider& other);

// A car entering a zone with a start button: shows `button` and hides
// `rideforcash`, unless the button already shows. Missing objects are
// skipped.
void zoneEnter(const Collider& other, GameObject* button, GameObject* rideforcash);
// A car leaving it: hides `button` and shows `rideforcash`, unless the
// button is already hidden.
void zoneLeave(const Collider& other, GameObject* button, GameObject* rideforcash);

// Stores `returnPoint` as "posx"/"posy"/"posz", names `scene` under
// "loadingscene" and loads the loading screen.
void leaveCityThroughZone(Vec3 returnPoint, const std::string& scene);

}  // namespace mivrel
