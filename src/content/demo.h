// The attract demo: the game plays itself, the computer at the wheel. From
// the main menu into the city, to the race-tracks zone, the race selection,
// a race of the next challenge of the first track not yet won, the result
// and back to the main menu; one line per step on standard output, the last
// with the prize won. The run then ends.
//
// The demo plays on whatever data directory the engine has; the command
// line gives it a fresh temporary one unless told otherwise, so a player's
// progress is never touched.
#pragma once

#include <cstdint>
#include <string>

namespace mivrel {

class SceneManager;

struct DemoResult {
    bool finished = false;
    int32_t scoreBefore = 0, scoreAfter = 0;
};

// Re-registers the start-up scene and the race tracks for the demo. With
// `firstScene` (a track, say) the demo starts there instead of the main
// menu. The returned result is filled in as the demo goes (it lives as long
// as the program).
const DemoResult& installDemo(SceneManager& scenes, const std::string& firstScene = "");

}  // namespace mivrel
