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
    std::shared_ptr<AsyncLoad> load = Engine::get().scenes().loadSceneAsync(loadingscene);
    if (!load) co_return;  // no such scene: the dots go on cycling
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
