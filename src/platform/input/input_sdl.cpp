// SDL's events turned into the input system's own: pointers in drawable
// pixels, keys, controller sticks and buttons.
#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/input/input_system.h"

namespace mivrel {

void InputSystem::handleSdlEvent(const SDL_Event& e, int windowW, int windowH) {
    if (!padSubsystem_) {
        // Controllers announce themselves once the subsystem runs; SDL itself
        // is up by the time the window hands us events.
        padSubsystem_ = true;
        // A subsystem that is already running is not started a second time, since SDL counts each
        // start. padSubsystem_ is set either way, so the check runs once per input system.
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    // Mouse positions come in window points; the canvas is laid out in
    // drawable pixels, which differ on high-density screens.
    auto toPixels = [&](uint32_t windowId, int x, int y, float& px, float& py) {
        // The unscaled position stands when the window is unknown or reports no size, which also
        // avoids a division by zero. Otherwise a click at x = 200 in a window 800 points wide with
        // 1600 drawable pixels becomes 200 * 1600 / 800 = 400.
        px = float(x);
        py = float(y);
        if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(w, &ww, &wh);
            if (ww > 0 && wh > 0) {
                px = x * float(windowW) / ww;
                py = y * float(windowH) / wh;
            }
        }
    };
    // Gives each SDL finger the smallest number no other finger is using and keeps it until the
    // finger lifts. With 0 and 1 down, lifting 0 frees it for the next touch. Numbers start at 0,
    // so they never meet the mouse's -1.
    auto fingerNumber = [&](SDL_FingerID id) {
        auto it = touchIds_.find(int64_t(id));
        if (it != touchIds_.end()) return it->second;
        int n = 0;
        for (;; ++n) {
            bool used = false;
            for (auto& [k, v] : touchIds_) used |= v == n;
            if (!used) break;
        }
        touchIds_[int64_t(id)] = n;
        return n;
    };
    float x = 0, y = 0;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                break;  // touches come as fingers
            toPixels(e.button.windowID, e.button.x, e.button.y, x, y);
            e.type == SDL_MOUSEBUTTONDOWN ? pointerDown(-1, x, y) : pointerUp(-1, x, y);
            break;
        case SDL_MOUSEMOTION:
            // Moves count only while the left button is held; a hovering mouse queues nothing.
            if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
            toPixels(e.motion.windowID, e.motion.x, e.motion.y, x, y);
            pointerMove(-1, x, y);
            break;
        case SDL_FINGERDOWN:
            // SDL gives finger positions as fractions of the window, so they scale straight to
            // pixels: 0.25 across 1920 is 480.
            pointerDown(fingerNumber(e.tfinger.fingerId), e.tfinger.x * windowW, e.tfinger.y * windowH);
            break;
        case SDL_FINGERMOTION:
            pointerMove(fingerNumber(e.tfinger.fingerId), e.tfinger.x * windowW, e.tfinger.y * windowH);
            break;
        case SDL_FINGERUP:
            // The number is looked up before the entry is erased; the other way round the lookup
            // would hand out a new number and leave it taken. It can be reused at once, because
            // the queue keeps this release ahead of any later press.
            pointerUp(fingerNumber(e.tfinger.fingerId), e.tfinger.x * windowW, e.tfinger.y * windowH);
            touchIds_.erase(int64_t(e.tfinger.fingerId));
            break;
        case SDL_KEYDOWN:
            // Auto-repeat is dropped here, so a held key queues one press.
            if (!e.key.repeat) keyDown(e.key.keysym.sym);
            break;
        case SDL_KEYUP: keyUp(e.key.keysym.sym); break;
        // In the added event `which` is a device index, while in the removed event it is an
        // instance id; hence the two different calls.
        case SDL_CONTROLLERDEVICEADDED: SDL_GameControllerOpen(e.cdevice.which); break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which)) SDL_GameControllerClose(c);
            // Id 1 drops the held inputs of controllers and leaves keys alone. It goes through the
            // queue so that controller events received earlier are still handled first.
            queue_.push_back({Event::LoseAll, 1});
            break;
        case SDL_CONTROLLERAXISMOTION: {
            // The raw range is lopsided, -32768 to 32767, so each side has its own divisor and
            // both ends reach exactly 1 in size.
            float v = e.caxis.value / (e.caxis.value < 0 ? 32768.0f : 32767.0f);
            controllerAxis(e.caxis.axis, v);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: controllerButton(e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN); break;
        case SDL_WINDOWEVENT:
            // Keys let go while another window has the focus never arrive.
            // Either pauses a game in play.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                focusLost();
            break;
        default: break;
    }
}

void InputSystem::rumble(float strength, float seconds) {
    // Recorded before the subsystem check, so the value can be read even when nothing can shake.
    // The clamp also keeps the conversion to 16 bits below in range.
    lastRumble_ = std::clamp(strength, 0.0f, 1.0f);
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    const Uint16 power = Uint16(lastRumble_ * 0xFFFF);
    const Uint32 ms = Uint32(std::max(seconds, 0.0f) * 1000);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i))
            if (SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)))
                SDL_GameControllerRumble(c, power, power, ms);
}

}  // namespace mivrel
