// Input: keyboard, mouse, touches and game controllers, from SDL events in
// a window or fed by a script headless. Pointers press the canvas's buttons
// and toggles; keys and controller sticks press the driving controls through
// bindings that call the same press/release operations as on-screen buttons.
#pragma once

#include <functional>
#include <string>

union SDL_Event;

namespace mivrel {

class SceneManager;

class InputSystem {
public:
    static InputSystem& get();

    // Window backend: every SDL event, with the window's size in pixels.
    void handleSdlEvent(const SDL_Event& e, int windowW, int windowH);
    // Before the frame's logic runs (edge states, held keys to bindings).
    void beginFrame(SceneManager& scenes, int screenW, int screenH);

    // Headless and tests: pointer events in window pixels (finger -1 = mouse).
    void pointerDown(int finger, float x, float y);
    void pointerUp(int finger, float x, float y);
    void pointerMove(int finger, float x, float y);
    // Keys by SDL keycode.
    void keyDown(int sdlKey);
    void keyUp(int sdlKey);

    // The back key (Escape on desktop, the device's back key on Android):
    // true during the frame in which it went down.
    bool backKeyDown() const;
};

}  // namespace mivrel
