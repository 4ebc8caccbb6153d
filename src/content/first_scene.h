// `mivrel --scene NAME`: the game starts as usual (the start-up scene makes
// the run-long objects), then the loading screen opens NAME instead of the
// main menu.
#pragma once

#include <string>

namespace mivrel {

class SceneManager;

// Re-registers the start-up scene so that it sends the player to `name`.
void useFirstScene(SceneManager& scenes, const std::string& name);

}  // namespace mivrel
