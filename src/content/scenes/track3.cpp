// "track3": the hill circuit. It climbs through a pine forest to a crest
// and winds back down, the road on earth banks where it runs above the
// valley floor.
#include "content/race_scene.h"
#include "content/scenes/scenes.h"

namespace mivrel {

TrackPlan track3Plan() {
    TrackPlan p;
    p.controls = {{0, 0, 0},      {0, 0, 110},   {15, 2, 170},   {60, 5, 205},  {120, 8, 210}, {170, 11, 180},
                  {190, 13, 130}, {230, 14, 95}, {290, 13, 95},  {330, 11, 60}, {330, 8, 0},   {290, 6, -40},
                  {230, 5, -50},  {180, 4, -90}, {130, 3, -130}, {70, 2, -130}, {25, 1, -100}, {2, 0, -55}};
    p.width = 13;
    p.runoff = 3;
    p.scenery = TrackScenery::Hill;
    p.ground = Surface::Grass;
    p.runoffSurface = Surface::Grass;
    p.seed = 33;
    return p;
}

void buildTrack3(Scene& s) { buildRaceScene(s, track3Plan(), 2); }

}  // namespace mivrel
