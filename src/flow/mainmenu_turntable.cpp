/*
 * Turns its object in proportion to the frame time, so 18 degrees a second makes a full circle in
 * 20 seconds at any frame rate.
 */
#include "flow/mainmenu_turntable.h"

#include "platform/scene/engine.h"

namespace mivrel {

void MenuTurntable::update() { transform().rotate({0, degreesPerSecond * gameTime().deltaTime, 0}); }

}  // namespace mivrel
