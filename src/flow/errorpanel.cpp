/*
 * Hides its own object on a timer, zeroing the count first so the next showing gets its full time.
 */
#include "flow/errorpanel.h"

#include "platform/scene/engine.h"

namespace mivrel {

void errorpanel::update() {
    count += gameTime().deltaTime;
    if (count > 4) {
        count = 0;
        gameObject().setActive(false);
    }
}

}  // namespace mivrel
