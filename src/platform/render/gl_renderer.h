// The OpenGL renderer: draws the running scenes through every enabled
// camera (by depth, into its viewport), then the canvas on top.
//
// It needs a current GL 3.3 core or GLES 3.0 context (the window's, or an
// offscreen one in tests). Meshes and textures go to the GPU on first use
// and again when their `version` changes; static renderers are merged per
// cell by the StaticBatcher; everything is culled against each camera's
// frustum.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/image.h"

namespace mivrel {

class ProgramCache;
class Scene;
class SceneManager;
struct UiDrawList;

class GlRenderer {
public:
    // Makes the renderer for the current context; nullptr (and `error` set)
    // when its shaders do not build there. With a `programCacheDir`, linked
    // programs are kept there between runs (see ProgramCache), for this
    // `gameVersion`.
    static std::unique_ptr<GlRenderer> create(bool gles, std::string* error = nullptr,
                                              std::filesystem::path programCacheDir = {},
                                              std::string_view gameVersion = {});
    ~GlRenderer();

    // Builds one shader program that no frame has needed yet, so that the
    // frame which first needs it does not wait; false when all are built.
    // For quiet frames (the loading screen's).
    bool warmUpProgram();
    const ProgramCache* programCache() const;
    // Whether the frames drawn so far have made what scene `s`, built in
    // the background and waiting, needs before its first frame (its static
    // batches): the gate of SceneManager::setActivationGate.
    bool readyToShow(const Scene& s) const;

    // Draws one frame of `w` x `h` pixels into the bound framebuffer.
    // `beforeTarget`, when given, runs right before anything is drawn into
    // that framebuffer: when the 3D view is drawn into a target of its own,
    // that is after the view has been sent, so a window can show the frame
    // before while the view is being drawn.
    void drawFrame(SceneManager& scenes, int w, int h, const UiDrawList* ui = nullptr,
                   const std::function<void()>& beforeTarget = {});

    // The 3D view is drawn at `scale` of the frame's size each way (0.25..1)
    // and stretched over it; the canvas is drawn at full size on top.
    void setRenderScale(float scale);
    float renderScale() const;
    // How a 3D view drawn below full scale is laid over the window: kAuto
    // keeps its pixels sharp and square at a whole fraction of the window
    // (wholeStretchFactor: a half, a third), where the view is made just big
    // enough to cover the window with whole squares, and smooths them at any
    // other scale. The other two force one way, for benchmarks and
    // side-by-side pictures.
    enum class ViewStretch { kAuto, kSmooth, kSharp };
    void setViewStretch(ViewStretch stretch);
    // Nothing farther than this is drawn (metres), even where the fog is thin.
    void setDrawDistance(float metres);
    void setParticles(bool on);

    // How a frame is handed to a software rasteriser, whose threads start on
    // what has been sent once it is flushed and wait for each other at the
    // end of each part:
    // - `trianglesPerFlush`: the 3D view's solids go in parts of about this
    //   many triangles (0: in one part). With the copy onto the window
    //   cheap, the frame waits mostly for the view's last parts: smaller
    //   parts set the threads to work sooner while the rest is sent;
    // - `showBeforeView`: the frame before is shown before this frame's 3D
    //   view is sent, even when the view has a target of its own (by default
    //   it is shown after, so the rasteriser draws the view meanwhile);
    // - `flushStretch`: the stretched view goes on its own, so the rasteriser
    //   fills the window while the canvas is sent (the stretch has to wait
    //   for the view to be drawn; without this flush the rasteriser's threads
    //   then stand idle until the whole canvas is sent).
    struct Schedule {
        int trianglesPerFlush = 1000;
        bool showBeforeView = false;
        bool flushStretch = true;
    };
    void setSchedule(const Schedule& schedule);
    const Schedule& schedule() const;
    // The pixels of the bound framebuffer, top row first.
    Image readPixels(int w, int h) const;

    // What the 3D view draws with: each lit program, the sky, the transparent
    // things and the particles. The probe below counts and leaves out by it.
    enum DrawKind {
        kCutout,
        kGloss,
        kGlossPlain,
        kPlain,
        kTextured,
        kLayered,
        kCutoutLayered,
        kSky,
        kTransparent,
        kParticles,
        kDrawKinds
    };
    static const char* drawKindName(int kind);
    // For benchmarks and the developer's measurements, never on in play:
    // `countFragments` wraps each draw of the 3D view in an occlusion query
    // and puts the fragments that passed the depth test into
    // Stats::fragments (the frame then waits for the rasteriser at its end);
    // `skipKinds` (bits by DrawKind) leaves those draws out of the picture.
    struct Probe {
        bool countFragments = false;
        unsigned skipKinds = 0;
    };
    void setProbe(Probe probe);

    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        int triangles = 0;        // sent to the GPU this frame
        int renderersDrawn = 0;   // dynamic renderers that passed culling
        int renderersCulled = 0;  // dynamic renderers outside every frustum
        int batchesDrawn = 0;
        int batchesCulled = 0;
        int cellsRebuilt = 0;
        int particles = 0;
        int uiQuads = 0;
        int uiQuadsSharp = 0;                  // of those drawn, sampled nearest (the same picture as smoothed)
        int uiQuadsOpaque = 0;                 // of those drawn, written without blending
        int camerasKept = 0;                   // cameras that kept their last picture (Camera::redrawEvery)
        int uiQuadsFlat = 0;                   // of those drawn, one colour: written without a texture look-up
        int texturesUploaded = 0;              // this frame
        int meshesUploaded = 0;                // this frame
        int flushes = 0;                       // parts the 3D view's solids went in
        bool purged = false;                   // the GPU copies of gone meshes and textures freed
        int viewWidth = 0, viewHeight = 0;     // pixels the 3D view was drawn at
        bool viewSharp = false;                // its pixels stretched sharp (nearest texel)
        long long fragments[kDrawKinds] = {};  // with Probe::countFragments
    };
    const Stats& stats() const { return stats_; }

    struct Impl;

private:
    GlRenderer();
    std::unique_ptr<Impl> impl_;
    Stats stats_;
};

}  // namespace mivrel
