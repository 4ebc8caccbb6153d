#include "platform/app/headless.h"

#include "platform/input/input_system.h"

namespace mivrel {

uint64_t runHeadless(Engine& engine, const RunOptions& opt, const std::function<void()>& beforeFrame) {
    const float dt = opt.frameTime.value_or(1.0f / 60.0f);
    uint64_t frames = 0;
    // Game time counted in frames, so a run of N seconds is exactly the
    // frames that fit in them, whatever the float rounding of dt.
    const uint64_t frameLimitBySeconds =
        opt.seconds ? static_cast<uint64_t>(*opt.seconds / dt + 1e-6) : UINT64_MAX;
    const uint64_t limit = std::min(frameLimitBySeconds, opt.frames.value_or(UINT64_MAX));
    while (frames < limit && !engine.quitRequested()) {
        if (beforeFrame) beforeFrame();
        // Input fed by the script reaches the canvas and the bindings as a
        // window's would, on the reference canvas size.
        InputSystem::get().beginFrame(engine.scenes(), 1280, 720);
        engine.frame(dt);
        ++frames;
    }
    return frames;
}

}  // namespace mivrel
