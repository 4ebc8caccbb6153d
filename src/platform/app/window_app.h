// The window backend: an SDL2 window with an OpenGL 3.3 core context (GLES
// 3.0 where that is what the system offers), the real clock, keyboard,
// mouse, touch and controllers, sound through the audio device.
//
//   F11 or Alt+Enter   fullscreen on/off
//   closing the window  quits the game
//
// While the window is minimised the game does not run.
#pragma once

#include <memory>
#include <string>

#include "platform/app/run_options.h"
#include "platform/scene/engine.h"

namespace mivrel {

class WindowApp {
public:
    // Opens the window; nullptr (with `error`) if there is no display or no
    // GL context can be had, so the caller can run headless instead.
    static std::unique_ptr<WindowApp> open(const std::string& title, int width, int height,
                                           std::string* error = nullptr);
    ~WindowApp();

    // Runs frames until a limit of `opt` is reached, the game asks to quit
    // or the window is closed; writes opt.screenshotPath from the last frame
    // drawn. Returns the number of frames run.
    uint64_t run(Engine& engine, const RunOptions& opt);

    // One frame of `dt` seconds: events, input, the game's logic, drawing,
    // the screen captures asked for, the swap and the end of the frame. When
    // `screenshotPath` is given the frame is also written there. Returns
    // false while the window is minimised (nothing ran).
    bool frame(Engine& engine, float dt, const std::string& screenshotPath = {});

    // Size of the drawing surface in pixels (larger than the window's size
    // in points on high-DPI screens).
    void drawableSize(int& w, int& h) const;
    bool screenshotWritten() const { return screenshotWritten_; }
    // The renderer's counts of the last frame (draw calls, culling).
    const class GlRenderer& renderer() const;
    class GlRenderer& renderer();  // for benchmarks' settings (GlRenderer::setProbe)
    // When on, the 3D view's render scale follows the frame time within the
    // graphics preset (run() turns it on when frames follow the clock).
    void setAdaptiveScale(bool on);

    struct Impl;

private:
    WindowApp();
    std::unique_ptr<Impl> impl_;
    bool screenshotWritten_ = false;
};

}  // namespace mivrel
