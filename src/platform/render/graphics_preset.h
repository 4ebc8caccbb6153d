// The graphics preset: how much the renderer draws, in a few levels the
// player (or the settings file) picks under the key "graphicspreset".
//
//   0 "low"     3D view at a third of the window each way, each of its
//               pixels a 3x3 square; 250 m draw distance, no particles
//   1 "medium"  3D view at half size, each pixel a sharp 2x2 square; 400 m,
//               particles
//   2 "high"    3D view at full size (in its own target, copied texel for
//               texel onto the window), as far as the fog lets one see
//
// The canvas (texts, buttons) is always drawn at the window's full size;
// only the 3D view is drawn smaller and scaled up. At a whole fraction of
// the window its pixels are stretched sharp (nearest texel): the cheapest
// stretch, and the cars keep hard edges at the chase distance where a
// smoothed 0.6 blurred them for more time. Without the key the game picks
// "medium" on a software rasteriser and "high" on a graphics card.
// Within a preset the render scale follows the frame time (RenderScaleGovernor),
// on the steps of kRenderScaleSteps.
#pragma once

#include <string>

namespace mivrel {

struct GraphicsPreset {
    const char* name;
    float renderScale;   // of the window's pixels, each way
    float minScale;      // the governor goes no lower
    float drawDistance;  // metres; beyond it nothing is drawn (the fog ends sooner in most scenes)
    bool particles;      // smoke, dust and sparks
};

constexpr const char* kGraphicsPresetKey = "graphicspreset";
constexpr int kGraphicsPresetCount = 3;

// The render scales the governor moves between, largest first: tenths down
// to half size, where the view's pixels are stretched smoothly, then only
// whole fractions (a third, a quarter), where each of them becomes an exact
// square of window pixels.
constexpr float kRenderScaleSteps[] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 1.0f / 3, 0.25f};

// How many window pixels each way one pixel of the 3D view covers when the
// scale is a whole fraction of the window (2 at a half, 3 at a third), else
// 0. Such a view is stretched with its pixels kept sharp and square (nearest
// texel, the cheapest stretch); any other scale is stretched smoothly.
int wholeStretchFactor(float scale);

// The preset of a level; levels out of range are clamped.
const GraphicsPreset& graphicsPreset(int level);
// The level used when the settings hold none, for the GL renderer string
// (GL_RENDERER): "medium" on a software rasteriser.
int defaultGraphicsPreset(const std::string& glRenderer);
bool isSoftwareRenderer(const std::string& glRenderer);

// Holds the frame time under a budget by moving the render scale a step of
// kRenderScaleSteps at a time between the preset's floor and its own scale:
// down when frames run long, back up when they have room to spare. It looks at the median of the
// last frames, so one slow frame (a scene change) does not move it.
class RenderScaleGovernor {
public:
    static constexpr int kWindow = 30;    // frames looked at
    static constexpr float kRoom = 0.7f;  // up again below this share of the budget

    void setPreset(const GraphicsPreset& p);
    void setBudgetMs(float ms) { budgetMs_ = ms; }
    // One drawn frame's time; returns the scale to draw the next one at.
    float frame(float ms);
    float scale() const { return scale_; }

private:
    float budgetMs_ = 1000.f / 60.f;
    float top_ = 1, floor_ = 1, scale_ = 1;
    float recent_[kWindow] = {};
    int count_ = 0;
};

}  // namespace mivrel
