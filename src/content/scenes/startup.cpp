// The start-up scene: the run-long objects, then off to the main menu.
#include "content/scenes/scenes.h"
#include "flow/startscene.h"
#include "language/multiLang.h"
#include "platform/scene/scene.h"
#include "progress/alldata.h"

namespace mivrel {

void buildStartup(Scene& s) {
    // The progress record, first of all; it marks itself to survive scene
    // loads and reads the save file when it wakes.
    s.createObject("alldata").addComponent<alldata>();
    // The language object; it marks itself to survive scene loads.
    s.createObject("multiLang").addComponent<multiLang>();
    GameObject& start = s.createObject("startscene");
    start.addComponent<startscene>();
}

}  // namespace mivrel
