#include "flow/loading.h"

#include <cmath>

#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"

namespace mivrel {

void loading::start() {
    loadingscene = Engine::get().settings().getString("loadingscene", "");
    startTask(LoadYourAsyncScene());
}

Task loading::LoadYourAsyncScene() {
    SceneManager& scenes = Engine::get().scenes();
    std::shared_ptr<AsyncLoad> load = scenes.loadSceneAsync(loadingscene);
    // A name no scene answers to (a caller's mistake) would leave the player
    // on the dots for ever: the main menu opens instead.
    if (!load) load = scenes.loadSceneAsync(kFallbackScene);
    if (!load) co_return;  // not even the menu: the dots go on cycling
    while (!load->isDone()) co_await NextFrame{};
}

void loading::update() {
    if (count < 4) {
        count += 10 * gameTime().deltaTime;
        int k = static_cast<int>(std::floor(count));
        if (k >= 0 && k <= 2 && k < static_cast<int>(dots.size()) && dots[k] && !dots[k]->activeSelf())
            dots[k]->setActive(true);
    } else {
        count = 0;
        for (GameObject* d : dots)
            if (d) d->setActive(false);
    }
}

}  // namespace mivrel
