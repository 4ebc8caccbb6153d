// The game's scenes, registered by name with the scene manager.
#pragma once

namespace mivrel {

class SceneManager;

// The scene the platform starts first; its name is used by nothing else.
constexpr const char* kStartupScene = "startup";
// The loading screen between scenes.
constexpr const char* kLoadingScene = "loading";

// Registers the builder of every scene of the game.
void registerGameScenes(SceneManager& scenes);

}  // namespace mivrel
