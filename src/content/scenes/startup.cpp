// The start-up scene: the run-long objects, then off to the main menu.
#include "content/desktop_keys.h"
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
    // F3 frames per second, F12 screenshots, in every scene.
    makeDesktopKeys(s);
    GameObject& start = s.createObject("startscene");
    start.addComponent<startscene>();
}

}  // namespace mivrel
