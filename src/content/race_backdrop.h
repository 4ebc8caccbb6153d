// The place behind the race screens (selection and result): the pit straight
// of a circuit with the start gantry, a stand and a few race cars, seen from
// the pit wall; with its camera, sky and sun.
#pragma once

namespace mivrel {

class Scene;

void makeRaceBackdrop(Scene& s);

}  // namespace mivrel
