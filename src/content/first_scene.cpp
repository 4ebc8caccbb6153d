#include "content/first_scene.h"

#include "content/game_content.h"
#include "content/scenes/scenes.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"

namespace mivrel {

namespace {

// Made after `startscene`, so its start runs after the one that writes
// "mainmenu" under "loadingscene" and before the loading screen reads it.
class FirstSceneOverride : public Behaviour {
public:
    std::string scene;
    void start() override { Engine::get().settings().setString("loadingscene", scene); }
};

}  // namespace

bool canBeFirstScene(const std::string& name) { return name != kStartupScene && name != kLoadingScene; }

void useFirstScene(SceneManager& scenes, const std::string& name) {
    scenes.registerScene(kStartupScene, [name](Scene& s) {
        buildStartup(s);
        s.createObject("firstscene").addComponent<FirstSceneOverride>().scene = name;
    });
}

}  // namespace mivrel
