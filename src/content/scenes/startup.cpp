// The start-up scene: the run-long objects, then off to the main menu.
#include "content/scenes/scenes.h"
#include "flow/startscene.h"
#include "language/multiLang.h"
#include "platform/scene/scene.h"

namespace mivrel {

void buildStartup(Scene& s) {
    // The language object; it marks itself to survive scene loads.
    s.createObject("multiLang").addComponent<multiLang>();
    GameObject& start = s.createObject("startscene");
    start.addComponent<startscene>();
}

}  // namespace mivrel
