// Putting a stuck car back in play: on its wheels, on the nearest road,
// facing along the road the way it was heading most, at a standstill. In a
// place without roads it is stood upright where it is.
#pragma once

namespace mivrel {

class Scene;
class Transform;

// The car whose root is `car`; false if it has no body.
bool recoverCar(Transform& car);
// The car the chase camera follows (the recover key and button).
bool recoverPlayerCar(Scene& s);

}  // namespace mivrel
