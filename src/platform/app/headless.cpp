#include "platform/app/headless.h"

#include "platform/input/input_system.h"

namespace mivrel {

uint64_t runHeadless(Engine& engine, const RunOptions& opt, const std::function<void()>& beforeFrame) {
    const float dt = opt.frameTime.value_or(kDefaultHeadlessFrameTime);
    uint64_t frames = 0;
    // Game time counted in whole frames, so a run of N seconds ends on the
    // frame nearest to N seconds, whatever the float rounding of dt.
    const uint64_t frameLimitBySeconds =
        opt.seconds ? framesInSeconds(*opt.seconds, dt).value_or(kMaxRunFrames) : UINT64_MAX;
    const uint64_t limit = std::min(frameLimitBySeconds, opt.frames.value_or(UINT64_MAX));
    while (frames < limit && !engine.quitRequested()) {
        if (beforeFrame) beforeFrame();
        // Input fed by the script reaches the canvas and the bindings as a
        // window's would, on the reference canvas size.
        engine.input().beginFrame(engine.scenes(), 1280, 720);
        const bool target = !opt.quitWhenShown.empty() && engine.scenes().activeSceneName() == opt.quitWhenShown;
        engine.frame(dt);
        ++frames;
        if (target) break;
    }
    return frames;
}

}  // namespace mivrel
