// "track4": the desert circuit. Long sweeping bends over sand, a hairpin at
// the far end, cacti, red rocks and dunes.
#include "content/race_scene.h"
#include "content/scenes/scenes.h"

namespace mivrel {

TrackPlan track4Plan() {
    TrackPlan p;
    p.controls = {{0, 0, 0},     {0, 0, 140},   {30, 0, 240},   {110, 0, 300}, {210, 0, 290}, {270, 0, 230},
                  {280, 0, 150}, {330, 0, 90},  {420, 0, 80},   {470, 0, 30},  {460, 0, -40}, {400, 0, -60},
                  {300, 0, -50}, {210, 0, -90}, {140, 0, -170}, {60, 0, -180}, {10, 0, -120}};
    p.width = 15;
    p.runoff = 4;
    p.scenery = TrackScenery::Desert;
    p.ground = Surface::Sand;
    p.runoffSurface = Surface::Sand;
    p.seed = 44;
    return p;
}

void buildTrack4(Scene& s) { buildRaceScene(s, track4Plan(), 3); }

}  // namespace mivrel
