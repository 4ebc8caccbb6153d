// Inside the UI toolkit: the live rects, so laying out a canvas does not walk
// every object of a city-sized scene.
#pragma once

#include <vector>

namespace mivrel {

class UiRect;

const std::vector<UiRect*>& liveUiRects();

}  // namespace mivrel
