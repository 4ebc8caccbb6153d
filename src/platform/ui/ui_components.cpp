/*
 * Keeps the list of live UiRects and makes pointers drop a Button or Toggle that is hidden or
 * detached. Attaching a rect numbers it and adds its raw pointer to the list; detaching must take
 * it out again, or the list would dangle.
 */
#include "platform/ui/ui_components.h"

#include <algorithm>

#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_registry.h"

namespace mivrel {
namespace {

std::vector<UiRect*>& rects() {
    static std::vector<UiRect*> all;
    return all;
}
uint64_t gNextSequence = 1;

}  // namespace

const std::vector<UiRect*>& liveUiRects() { return rects(); }

void UiRect::onAttached() {
    sequence_ = gNextSequence++;
    rects().push_back(this);
}

void UiRect::onDetached() {
    auto& all = rects();
    // Keeps the others in order, so the list stays sorted by sequence().
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

namespace {
// A control that goes leaves the pointer holding it (no engine, no pointers).
void letGo(const Component* control) {
    if (Engine::exists()) Engine::get().input().letGo(control);
}
}  // namespace

void Button::onActiveChanged(bool active) {
    if (!active) letGo(this);
}

void Button::onDetached() { letGo(this); }

void Toggle::onActiveChanged(bool active) {
    if (!active) letGo(this);
}

void Toggle::onDetached() { letGo(this); }

}  // namespace mivrel
