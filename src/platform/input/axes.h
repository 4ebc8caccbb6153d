// The virtual axes "Horizontal" and "Vertical", each -1..1.
//
// Fed by the input system from the arrow keys / WASD and a game
// controller's left stick and triggers; headless runs and tests may set a
// scripted value with setAxis, which wins while it is non-zero.
#pragma once

#include <string>

namespace mivrel {

class Input {
public:
    // Current value of a named axis; 0 for a name that is no axis.
    static float getAxis(const std::string& name);
    // A scripted value for the axis (0 gives it back to the devices).
    static void setAxis(const std::string& name, float value);
    // The back key went down in this frame (Escape, Android's back key, a
    // controller's Back button).
    static bool backKeyDown();
};

}  // namespace mivrel
