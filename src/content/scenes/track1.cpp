// "track1": the harbour street circuit. Short and twisty between the blocks
// of a town: tight corners, a chicane, concrete run-off, lamps along the
// barriers and stands by the start.
#include "content/race_scene.h"
#include "content/scenes/scenes.h"

namespace mivrel {

TrackPlan track1Plan() {
    TrackPlan p;
    const float k = 1.5f;  // the sketch below is in units of 1.5 m
    const Vec3 sketch[] = {{0, 0, 0},     {0, 0, 100},  {8, 0, 135},  {40, 0, 145}, {110, 0, 145}, {140, 0, 130},
                           {150, 0, 100}, {150, 0, 70}, {168, 0, 50}, {174, 0, 15}, {160, 0, -20}, {120, 0, -35},
                           {85, 0, -30},  {62, 0, -55}, {32, 0, -75}, {6, 0, -62},  {0, 0, -35}};
    for (Vec3 v : sketch) p.controls.push_back(v * k);
    p.width = 12;
    p.runoff = 2.5f;
    p.scenery = TrackScenery::Street;
    p.ground = Surface::Concrete;
    p.runoffSurface = Surface::Concrete;
    p.seed = 11;
    return p;
}

void buildTrack1(Scene& s) { buildRaceScene(s, track1Plan(), 0); }

}  // namespace mivrel
