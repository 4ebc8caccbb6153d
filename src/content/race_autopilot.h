// The computer at the wheel of the player's car: for the attract demo and
// for the tests that race whole fields of computer cars. The player's car
// gets a route follower, a navigation agent and a computer driver of its
// own, switched off like the opponents' until the race rules release the
// field; the driver's steering and pedal replace the (idle) input script's
// in every step, since it runs after it.
#pragma once

namespace mivrel {

class GameObject;
class Scene;
class WaypointCircuit;

// Skill: a challenge's row of the opponents' table (0..5).
void putComputerAtWheel(Scene& s, GameObject& playerCar, WaypointCircuit& circuit, int skill = 3);

// Every player car of a built race scene ("playercar0".."playercar9").
void putComputerAtWheelOfPlayerCars(Scene& s, int skill = 3);

}  // namespace mivrel
