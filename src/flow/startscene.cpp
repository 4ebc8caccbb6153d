/*
 * Stores the main menu as the scene to load and then opens the loading screen, which reads that
 * name as it starts.
 */
#include "flow/startscene.h"

#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"

namespace mivrel {

void startscene::start() {
    Engine::get().settings().setString("loadingscene", "mainmenu");
    Engine::get().scenes().loadScene("loading");
}

}  // namespace mivrel
