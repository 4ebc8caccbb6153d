// `mivrel --scene NAME`: the game starts as usual (the start-up scene makes
// the run-long objects), then the loading screen opens NAME instead of the
// main menu.
#pragma once

#include <string>

namespace mivrel {

class SceneManager;

// False for the scenes that every start passes through on its way in (the
// start-up scene and the loading screen): starting "in" them would load
// them again and again.
bool canBeFirstScene(const std::string& name);

// Re-registers the start-up scene so that it sends the player to `name`.
void useFirstScene(SceneManager& scenes, const std::string& name);

}  // namespace mivrel
