// The headless backend: the same game with no window, no drawing and no
// sound device, run as fast as it goes with a fixed frame time.
#pragma once

#include <functional>

#include "platform/app/run_options.h"
#include "platform/scene/engine.h"

namespace mivrel {

// Runs frames until a limit of `opt` is reached or the game asks to quit.
// `beforeFrame` (optional) is called before each frame: scripted input.
// Returns the number of frames run.
uint64_t runHeadless(Engine& engine, const RunOptions& opt, const std::function<void()>& beforeFrame = {});

}  // namespace mivrel
