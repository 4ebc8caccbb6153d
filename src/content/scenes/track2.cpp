// "track2": the speedway. A long oval with banked bends, fast and open,
// stands along both straights and a pit building inside the first.
#include <cmath>

#include "content/race_scene.h"
#include "content/scenes/scenes.h"

namespace mivrel {

TrackPlan track2Plan() {
    TrackPlan p;
    const float straight = 480, radius = 150;
    const float h = straight / 2;
    // Up the right-hand straight (+z), round to the left, down the other.
    auto bend = [&](float cz, float from, float to) {
        for (float a = from; a < to - 1; a += 22.5f) {
            const float r = a * kDeg2Rad;
            p.controls.push_back({radius * std::cos(r) - 0.0f, 0, cz + radius * std::sin(r)});
        }
    };
    // From the middle of the right-hand straight, where the grid stands level.
    p.controls.push_back({radius, 0, 0});
    p.controls.push_back({radius, 0, h / 2});
    bend(h, 0, 180);
    for (float z = h / 2; z > -h; z -= h / 2) p.controls.push_back({-radius, 0, z});
    bend(-h, 180, 360);
    p.controls.push_back({radius, 0, -h / 2});
    p.width = 18;
    p.runoff = 3;
    p.bankDegrees = 12;
    p.scenery = TrackScenery::Oval;
    p.ground = Surface::Grass;
    p.runoffSurface = Surface::Asphalt;
    p.seed = 22;
    return p;
}

void buildTrack2(Scene& s) { buildRaceScene(s, track2Plan(), 1); }

}  // namespace mivrel
