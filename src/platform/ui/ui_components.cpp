#include "platform/ui/ui_components.h"

#include <algorithm>

#include "platform/input/input_system.h"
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
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void Button::onActiveChanged(bool active) {
    if (!active) InputSystem::get().letGo(this);
}

void Button::onDetached() { InputSystem::get().letGo(this); }

void Toggle::onActiveChanged(bool active) {
    if (!active) InputSystem::get().letGo(this);
}

void Toggle::onDetached() { InputSystem::get().letGo(this); }

}  // namespace mivrel
