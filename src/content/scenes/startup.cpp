// The start-up scene: the run-long objects, then off to the main menu.
#include "content/scenes/scenes.h"
#include "flow/startscene.h"
#include "platform/scene/scene.h"

namespace mivrel {

void buildStartup(Scene& s) {
    GameObject& start = s.createObject("startscene");
    start.addComponent<startscene>();
}

}  // namespace mivrel
