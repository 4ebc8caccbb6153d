#include "platform/app/window_app.h"

#include <epoxy/gl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/startup_clock.h"
#include "platform/input/input_system.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/graphics_preset.h"
#include "platform/render/program_cache.h"
#include "platform/render/render_registry.h"
#include "platform/services/library_messages.h"
#include "platform/services/screen_capture.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/ui_draw.h"

namespace mivrel {

namespace {
bool anyCameraOn() {
    for (const Camera* c : Engine::get().renderRegistry().cameras())
        if (c->enabled && isLive(*c)) return true;
    return false;
}

// The longest frame the game is told about: after a stall (a scene load, a
// dragged window) the game goes on as if a tenth of a second had passed.
constexpr double kMaxFrameSeconds = 0.1;
// Frames at least this long are told under --trace.
constexpr double kSlowFrameMs = 34.0;

// The steady clock in nanoseconds: the clock a profiler can be told to stamp
// its samples with (CLOCK_MONOTONIC), so that a frame's parts can be set
// against what every thread did meanwhile.
long long steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

struct WindowApp::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::unique_ptr<GlRenderer> renderer;
    bool gles = false;
    bool fullscreen = false;
    bool minimised = false;
    bool framePending = false;  // drawn, not yet shown
    std::string pendingScene;   // the scene the pending frame shows
    std::string shownScene;     // the scene of the frame on the screen
    bool everShown = false;     // a frame has been drawn for the window
    Engine* gatedEngine = nullptr;

    // The graphics preset in force and the render scale it allows.
    int defaultPreset = 2;
    int preset = -1;
    bool adaptive = false;
    RenderScaleGovernor governor;
    Uint64 lastFrameStart = 0;

    void applyPreset(Engine& engine) {
        const int want =
            std::clamp(engine.settings().getInt(kGraphicsPresetKey, defaultPreset), 0, kGraphicsPresetCount - 1);
        if (want != preset) {
            preset = want;
            const GraphicsPreset& p = graphicsPreset(preset);
            governor.setPreset(p);
            renderer->setRenderScale(p.renderScale);
            renderer->setDrawDistance(p.drawDistance);
            renderer->setParticles(p.particles);
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        if (adaptive && lastFrameStart)
            renderer->setRenderScale(
                governor.frame(float(double(now - lastFrameStart) * 1000.0 / double(SDL_GetPerformanceFrequency()))));
        lastFrameStart = now;
    }

    // Shows the frame drawn last, if it is not shown yet.
    void present() {
        if (!framePending) return;
        SDL_GL_SwapWindow(window);
        framePending = false;
        if (pendingScene != shownScene) {
            shownScene = pendingScene;
            startup::mark("first frame shown: " + shownScene);
        }
    }
    bool audio = false;

    // With MIVREL_FRAME_TRACE=FILE, every drawn frame is one line of FILE:
    // when each of its parts ended on the steady clock, in nanoseconds, and
    // what happened in it (physics steps, draws, flushes of the solids, the
    // cache's purge, uploads). A frame's parts: events and logic, laying out
    // the canvas, sending the 3D view, showing the frame before (the swap,
    // with its wait), sending the rest, the frame's end. At full scale the
    // frame before is shown first: the view is then in the rest.
    // tools/frame_parts.py sums a trace up.
    FILE* frameTrace = nullptr;
    struct FrameMarks {
        long long start = 0, logic = 0, canvas = 0, viewSent = 0, shown = 0, drawn = 0, end = 0;
    };
    void traceFrame(Engine& engine, const FrameMarks& m) {
        if (!frameTrace) return;
        const GlRenderer::Stats& st = renderer->stats();
        std::fprintf(frameTrace,
                     "frame %llu start %lld logic %lld canvas %lld viewSent %lld shown %lld drawn %lld end %lld "
                     "steps %d draws %d triangles %d flushes %d purged %d cells %d textures %d meshes %d ui %d "
                     "scene %s\n",
                     static_cast<unsigned long long>(engine.time().frameCount), m.start, m.logic, m.canvas, m.viewSent,
                     m.shown, m.drawn, m.end, engine.time().stepsThisFrame, st.drawCalls, st.triangles, st.flushes,
                     st.purged ? 1 : 0, st.cellsRebuilt, st.texturesUploaded, st.meshesUploaded, st.uiQuads,
                     pendingScene.empty() ? "-" : pendingScene.c_str());
    }

    // With --trace, a frame that took long is told with its parts: the
    // game's logic, laying out the canvas, drawing until the frame before
    // was shown (with the wait for it), the rest of the drawing, and the
    // frame's end (where a scene loaded in the background is switched to).
    void noteSlowFrame(Uint64 t0, Uint64 logic, Uint64 canvas, Uint64 shown, Uint64 drawn, Uint64 end) {
        const double f = 1000.0 / double(SDL_GetPerformanceFrequency());
        if (double(end - t0) * f < kSlowFrameMs) return;
        char text[300];
        const GlRenderer::Stats& st = renderer->stats();
        std::snprintf(
            text, sizeof text,
            "slow frame %.1f ms in %s: logic %.1f, canvas laid out %.1f, drawn until shown %.1f, drawn %.1f, end %.1f "
            "(cells made %d, "
            "textures %d, meshes %d uploaded)",
            double(end - t0) * f, pendingScene.c_str(), double(logic - t0) * f, double(canvas - logic) * f,
            double(shown - canvas) * f, double(drawn - shown) * f, double(end - drawn) * f, st.cellsRebuilt,
            st.texturesUploaded, st.meshesUploaded);
        Log::diagnostic(text);
    }

    ~Impl() {
        if (gatedEngine && Engine::exists() && &Engine::get() == gatedEngine)
            gatedEngine->scenes().setActivationGate(nullptr);  // it asks this renderer
        if (window && gl) present();
        if (frameTrace) std::fclose(frameTrace);
        renderer.reset();  // its GPU objects go while the context lives
        if (audio) AudioSystem::shutdown();
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }

    void toggleFullscreen() {
        fullscreen = !fullscreen;
        SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }

    // Handles what the window itself answers to; the rest goes to input.
    void pollEvents(Engine& engine) {
        SDL_Event e;
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: engine.requestQuit(); continue;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) minimised = true;
                    if (e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                        e.window.event == SDL_WINDOWEVENT_SHOWN)
                        minimised = false;
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) engine.requestQuit();
                    break;
                case SDL_KEYDOWN:
                    if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                          (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                        toggleFullscreen();
                        continue;
                    }
                    break;
                default: break;
            }
            // Input scales mouse positions from window points to these pixels.
            engine.input().handleSdlEvent(e, dw, dh);
        }
    }
};

WindowApp::WindowApp() : impl_(std::make_unique<Impl>()) {}
WindowApp::~WindowApp() = default;

std::unique_ptr<WindowApp> WindowApp::open(const std::string& title, int width, int height, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return nullptr;
    };
    routeLibraryMessagesToLog();
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail(std::string("no display: ") + SDL_GetError());
    startup::mark("video ready");
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);  // no controllers is fine
    startup::mark("controllers ready");

    std::unique_ptr<WindowApp> app(new WindowApp());
    Impl& im = *app->impl_;
    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // Desktop GL 3.3 core first, then GLES 3.0 (phones, some embedded systems).
    for (int attempt = 0; attempt < 2 && !im.gl; ++attempt) {
        im.gles = attempt == 1;
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            im.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, im.gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // No depth or stencil buffer: the 3D view has its own target with
        // depth (GlRenderer), and the software rasteriser copies it onto a
        // window without one on its fast path, several times faster.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        if (im.window) SDL_DestroyWindow(im.window);
        im.window =
            SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!im.window) continue;
        im.gl = SDL_GL_CreateContext(im.window);
    }
    if (!im.window) return fail(std::string("cannot open a window: ") + SDL_GetError());
    if (!im.gl) return fail(std::string("no OpenGL 3.3 or GLES 3.0 context: ") + SDL_GetError());
    SDL_GL_MakeCurrent(im.window, im.gl);
    SDL_GL_SetSwapInterval(1);  // vsync where the system has it
    startup::mark("window and GL context");

    std::string err;
    // Linked programs are kept between runs where the driver can hand them out.
    im.renderer = GlRenderer::create(im.gles, &err, ProgramCache::defaultDir(), MIVREL_VERSION);
    if (!im.renderer) return fail("the renderer's shaders do not build here: " + err);
    startup::mark("renderer");
    const auto* glName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    im.defaultPreset = defaultGraphicsPreset(glName ? glName : "");

    if (const char* path = std::getenv("MIVREL_FRAME_TRACE"); path && *path) {
        im.frameTrace = std::fopen(path, "w");
        if (!im.frameTrace) Log::error(std::string("cannot write the frame trace to ") + path);
    }
    AudioSystem::initInBackground();  // the first frames need not wait for it
    im.audio = true;
    startup::mark("sound device opening in the background");
    return app;
}

void WindowApp::drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(impl_->window, &w, &h); }

const GlRenderer& WindowApp::renderer() const { return *impl_->renderer; }
GlRenderer& WindowApp::renderer() { return *impl_->renderer; }

void WindowApp::setAdaptiveScale(bool on) {
    impl_->adaptive = on;
    impl_->lastFrameStart = 0;
}

bool WindowApp::frame(Engine& engine, float dt, const std::string& screenshotPath) {
    Impl& im = *impl_;
    const Uint64 t0 = SDL_GetPerformanceCounter();
    Impl::FrameMarks marks;
    marks.start = steadyNs();
    im.pollEvents(engine);
    if (im.minimised || (SDL_GetWindowFlags(im.window) & SDL_WINDOW_MINIMIZED)) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(im.window, &w, &h);
    engine.input().beginFrame(engine.scenes(), w, h);
    if (im.gatedEngine != &engine) {
        // A scene loaded in the background is shown once the loading
        // frames have made its GPU copies.
        GlRenderer* r = im.renderer.get();
        engine.scenes().setActivationGate([r](Scene& s) { return r->readyToShow(s); });
        im.gatedEngine = &engine;
    }
    im.applyPreset(engine);
    engine.runFrameLogic(dt);
    const Uint64 tLogic = SDL_GetPerformanceCounter();
    marks.logic = steadyNs();
    const UiDrawList ui = buildUiDrawList(engine.scenes(), w, h);
    const Uint64 tCanvas = SDL_GetPerformanceCounter();
    marks.canvas = steadyNs();
    Uint64 tShown = tCanvas;
    // Before the window has shown anything, a frame with nothing in it (the
    // start-up scene's, which no one sees) is not drawn: the first picture
    // is the loading screen's, one frame sooner.
    if (!im.everShown && screenshotPath.empty() && ui.quads.empty() && !anyCameraOn()) {
        im.present();
        engine.finishFrame();
        return true;
    }
    im.everShown = true;
    // The frame before is shown only now, once the next one needs the
    // window: a software rasteriser draws it on its own threads while this
    // frame's logic runs and, when the 3D view has a target of its own,
    // while this frame's view is sent.
    im.renderer->drawFrame(engine.scenes(), w, h, &ui, [&] {
        marks.viewSent = steadyNs();
        im.present();
        tShown = SDL_GetPerformanceCounter();
        marks.shown = steadyNs();
    });
    if (!screenshotPath.empty()) engine.capture().request(screenshotPath);
    if (engine.capture().hasPending()) {
        engine.capture().fulfil(im.renderer->readPixels(w, h));
        if (!screenshotPath.empty()) {
            const auto& written = engine.capture().written();
            screenshotWritten_ = !written.empty() && written.back() == std::filesystem::path(screenshotPath);
        }
    }
    glFlush();  // start drawing now; shown at the next frame (or when the run ends)
    im.framePending = true;
    im.pendingScene = engine.scenes().activeSceneName();
    const Uint64 tDrawn = SDL_GetPerformanceCounter();
    marks.drawn = steadyNs();
    engine.finishFrame();
    // One program the frames have not needed yet, built while it costs little.
    im.renderer->warmUpProgram();
    marks.end = steadyNs();
    im.traceFrame(engine, marks);
    if (Trace::enabled()) im.noteSlowFrame(t0, tLogic, tCanvas, tShown, tDrawn, SDL_GetPerformanceCounter());
    return true;
}

uint64_t WindowApp::run(Engine& engine, const RunOptions& opt) {
    Impl& im = *impl_;
    screenshotWritten_ = false;
    uint64_t frames = 0;
    const bool fixedStep = opt.frameTime.has_value();
    // On the clock, scenes are made while the loading screen goes on
    // drawing; with a fixed frame time a run keeps to the same frames.
    if (!fixedStep) engine.scenes().setBackgroundLoads(BackgroundLoads::Overlapped);
    setAdaptiveScale(!fixedStep);
    // With a fixed frame time the game time of a run is counted in frames,
    // exactly as headless runs count it.
    uint64_t frameLimit = opt.frames.value_or(UINT64_MAX);
    if (fixedStep && opt.seconds)
        frameLimit = std::min(frameLimit, framesInSeconds(*opt.seconds, *opt.frameTime).value_or(kMaxRunFrames));
    double gameSeconds = 0;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();

    while (frames < frameLimit && !engine.quitRequested()) {
        if (!fixedStep && opt.seconds && gameSeconds >= *opt.seconds - 1e-9) break;
        if (im.minimised || (SDL_GetWindowFlags(im.window) & SDL_WINDOW_MINIMIZED)) {
            // Nothing runs while minimised; the clock restarts on return.
            im.pollEvents(engine);
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = fixedStep ? *opt.frameTime : std::clamp((now - last) / freq, 0.0, kMaxFrameSeconds);
        last = now;
        // The last frame of a limited run is known before it runs.
        const bool lastFrame =
            frames + 1 >= frameLimit || (!fixedStep && opt.seconds && gameSeconds + dt >= *opt.seconds - 1e-9);
        if (!frame(engine, static_cast<float>(dt), lastFrame ? opt.screenshotPath : std::string())) continue;
        ++frames;
        gameSeconds += dt;
        if (!opt.quitWhenShown.empty() && im.pendingScene == opt.quitWhenShown) {
            im.present();  // on the screen now, and the run is over
            break;
        }
    }
    im.present();
    // A run that the game or the player ended early wrote no screenshot;
    // main reports that.
    return frames;
}

}  // namespace mivrel
