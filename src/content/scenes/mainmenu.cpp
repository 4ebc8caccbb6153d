// The main menu. For now a plain scene: the menu proper comes with its screens.
#include "content/scenes/scenes.h"
#include "platform/scene/scene.h"

namespace mivrel {

void buildMainMenu(Scene& s) { s.createObject("mainmenu"); }

}  // namespace mivrel
