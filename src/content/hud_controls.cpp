#include "content/hud_controls.h"

#include <string>

#include "content/ui_kit.h"
#include "driving/CarUserControl.h"
#include "driving/SmoothLookAtMain.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_components.h"

namespace mivrel {

namespace {

const Color kLightsOn{1.0f, 0.78f, 0.2f, 0.95f};
const Color kLightsOff{0.16f, 0.18f, 0.24f, 0.72f};

// Where a control sits, in reference pixels of the 1280x720 canvas.
struct Spot {
    Vec2 anchor, offset, size;
};
void put(GameObject* g, const Spot& s) {
    if (g)
        if (auto* r = g->getComponent<UiRect>()) setPlace(*r, at(s.anchor, s.offset, s.size));
}

}  // namespace

void HudControls::start() {
    if (!camera) camera = gameObject().scene().findObjectOfType<SmoothLookAtMain>();
    SettingsStore& store = Engine::get().settings();
    twoSide_ = store.getInt(kTwoSideKey, 0) != 0;
    autoAccel_ = store.getInt(kAutoAccelKey, 0) != 0;
    applyLayout();
}

void HudControls::setTwoSide(bool on) {
    twoSide_ = on;
    Engine::get().settings().setInt(kTwoSideKey, on ? 1 : 0);
    applyLayout();
}

void HudControls::setAutoAccelerate(bool on) {
    autoAccel_ = on;
    Engine::get().settings().setInt(kAutoAccelKey, on ? 1 : 0);
}

void HudControls::reloadKeys() {
    if (!keys) return;
    keys->pairs.clear();
    keys->holds.clear();
    keys->actions.clear();
    keys->addDriving(driving);
}

void HudControls::applyLayout() {
    constexpr float m = 24;
    if (!twoSide_) {
        // Steering under the left thumb, pedals and handbrake under the right.
        put(left, {kBottomLeft, {m, m}, {160, 160}});
        put(right, {kBottomLeft, {m * 2 + 160, m}, {160, 160}});
        put(horn, {kBottomLeft, {m, m * 2 + 160}, {160, 70}});
        put(up, {kBottomRight, {-m, m}, {150, 190}});
        put(down, {kBottomRight, {-m * 2 - 150, m}, {150, 130}});
        put(handbrake, {kBottomRight, {-m * 2 - 150, m * 2 + 130}, {150, 84}});
    } else {
        // Both sides of the screen for the thumbs: tall steering on the left
        // edge, tall pedals on the right edge.
        put(left, {kBottomLeft, {m, m}, {190, 330}});
        put(right, {kBottomLeft, {m * 2 + 190, m}, {190, 330}});
        put(horn, {kBottomLeft, {m, m * 2 + 330}, {190, 70}});
        put(up, {kBottomRight, {-m, m}, {200, 330}});
        put(down, {kBottomRight, {-m * 2 - 200, m}, {170, 230}});
        put(handbrake, {kBottomRight, {-m * 2 - 200, m * 2 + 230}, {170, 80}});
    }
}

void HudControls::update() {
    // The touch controls follow what the player drives with.
    if (touchControls) {
        const bool touch = Engine::get().input().lastDevice() == InputSystem::Device::Pointer;
        if (touchControls->activeSelf() != touch) touchControls->setActive(touch);
    }
    if (!camera) return;
    // The controls went to another car (the camera found its car, or moved
    // to a truck): keys still held press again for it.
    if (camera->target != driven_) {
        driven_ = camera->target;
        if (keys) keys->forgetHeld();
    }
    // The headlights button glows while the lights are on.
    CarUserControl* car = camera->target ? camera->target->gameObject().getComponent<CarUserControl>() : nullptr;
    const bool lights = car && car->rightfrontlight && car->rightfrontlight->activeSelf();
    if (lightsImage && lights != lightsShown_) {
        lightsShown_ = lights;
        lightsImage->color = lights ? kLightsOn : kLightsOff;
    }
    // The camera button shows its preset (1 to 4) once one is chosen.
    if (cameraLabel && camera->campos() != presetShown_) {
        presetShown_ = camera->campos();
        cameraLabel->text = "\u25CE " + std::to_string(presetShown_ + 1);
    }
    if (autoAccel_ && !braking_ && accelerate && car && car->pedal() == 0) accelerate();
}

}  // namespace mivrel
