// The running game: time, scenes, settings, the frame loop and the run-long
// services (input, screen capture, the device's services, adverts, the
// renderer registry, fonts).
//
// One Engine exists per run (and one per test). Scripts reach it, and every
// service through it, with Engine::get(): a service lives exactly as long as
// its engine, so the next engine starts with fresh ones.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/scene/scene.h"

namespace mivrel {

class AdService;
class AndroidPlatform;
class FontSystem;
class InputSystem;
class RenderRegistry;
class ScreenCapture;
class SettingsStore;

// Frame and physics timing, read by scripts.
struct Time {
    static constexpr float kFixedDeltaTime = 0.02f;
    // Cap on physics steps per frame, so a stalled frame cannot spiral.
    static constexpr int kMaxStepsPerFrame = 25;

    // How fast game time runs: 0 while the game is paused (no physics step,
    // no game time passes, delayed calls wait), 1 normally.
    float timeScale = 1;
    float deltaTime = 0;          // frame time; the step time inside fixedUpdate
    float unscaledDeltaTime = 0;  // frame time
    double time = 0;              // game seconds since start
    uint64_t frameCount = 0;
    bool inFixedStep = false;
    int stepsThisFrame = 0;  // physics steps the frame ran
};

// The handle of a background scene load.
class AsyncLoad {
public:
    bool isDone() const { return done_; }
    const std::string& sceneName() const { return name_; }

private:
    friend class SceneManager;
    std::string name_;
    bool done_ = false;
};

using SceneBuilder = std::function<void(Scene&)>;

// How a background load ends. Either way the builder runs on a worker
// thread while the frame loop goes on; the new scene's components are
// attached, its awake hooks run and it becomes active on the main thread.
enum class BackgroundLoads {
    // The frame that asked ends by waiting for the build: the scene is
    // active from the next frame on, as in every run before (headless runs
    // and tests, which must see the same frames every time).
    EndOfFrame,
    // Frames go on until a frame's end finds the build finished (the
    // window: the loading screen keeps drawing while the scene is made).
    Overlapped,
};

class SceneManager {
public:
    SceneManager();
    ~SceneManager();

    // Builders are registered by name (the game's content does this at start).
    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(const std::string& name) const;
    // The names of every registered scene, in name order.
    std::vector<std::string> sceneNames() const;

    // Single-mode load: every object not marked to survive is replaced. The
    // switch happens at the end of the current frame; returns false if no
    // scene has that name.
    bool loadScene(const std::string& name);
    // Background load; nullptr if no scene has that name. The handle turns
    // done when the scene is built, and the new scene becomes active then.
    // A later load of either kind replaces one still being built.
    //
    // The builder runs on a worker thread. It may make objects, components,
    // meshes, textures and clips of its scene and read what does not change
    // while frames run; it must not touch other scenes or run-long services
    // (those are reached from awake and start, which run on the main thread).
    std::shared_ptr<AsyncLoad> loadSceneAsync(const std::string& name);
    void setBackgroundLoads(BackgroundLoads mode) { loadMode_ = mode; }
    BackgroundLoads backgroundLoads() const { return loadMode_; }
    // True from loadSceneAsync until its scene is active.
    bool backgroundLoadRunning() const { return staged_ != nullptr; }
    // Blocks until the running background build, if any, has finished; the
    // scene becomes active at the end of the frame (finishFrame).
    void waitForBackgroundBuild();

    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    const std::string& activeSceneName() const { return active_->name(); }
    // Scenes that run this frame: the persistent one, then the active one.
    std::vector<Scene*> runningScenes();

    // Opens `name` right now (for tests and start-up); the old scene goes.
    void openNow(const std::string& name);
    // Performs the load requested during this frame, if any.
    void performPendingLoad();
    // Removes every scene object, survivors included (end of the run).
    void unloadAll();

    // Runs on the worker thread after a background build, on the built
    // scene, before it is handed to the main thread: work the scene's first
    // frame would otherwise do (painting the textures it shows).
    void setBackgroundPreparation(std::function<void(Scene&)> prepare) { prepare_ = std::move(prepare); }

    // Overlapped loads only: once a background build has finished, its
    // scene becomes active at the end of the first frame for which `gate`
    // (given the built scene) says yes, so that what the first frame would
    // otherwise do all at once (the GPU copies of the scene) can be done in
    // slices while the loading screen goes on. A gate that keeps saying no
    // is overruled after kMaxGatedFrames frames.
    void setActivationGate(std::function<bool(Scene&)> gate) { gate_ = std::move(gate); }
    static constexpr int kMaxGatedFrames = 240;
    // The scene of an overlapped background load whose build has finished
    // and which waits for the gate; nullptr when there is none. It is not
    // running yet: only what its builder made may be read.
    Scene* builtBackgroundScene();

    // Called with the name of every scene that becomes active.
    std::function<void(const std::string&)> onSceneActivated;

private:
    struct StagedLoad;
    void switchTo(const std::string& name);
    // The active scene has been built and has awoken: modules, log, callback.
    void activated();
    // Ends the running background build and drops its scene.
    void abandonBackgroundLoad();
    std::map<std::string, SceneBuilder> builders_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> active_;
    std::string pending_;
    std::unique_ptr<StagedLoad> staged_;
    std::function<void(Scene&)> prepare_;
    std::function<bool(Scene&)> gate_;
    BackgroundLoads loadMode_ = BackgroundLoads::EndOfFrame;
};

class Engine {
public:
    // dataDir: where the settings store and save file live (made on first use).
    explicit Engine(std::filesystem::path dataDir);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& get();
    static bool exists();

    Time& time() { return time_; }
    SceneManager& scenes() { return scenes_; }
    SettingsStore& settings();
    const std::filesystem::path& dataDir() const { return dataDir_; }
    // The data directory as the game's scripts see it: a string without a
    // trailing separator.
    std::string persistentDataPath() const;

    // The game logic of one frame of `dt` seconds: physics steps, updates,
    // delayed calls, tasks, lateUpdate, removal of destroyed objects.
    void runFrameLogic(float dt);
    // After drawing: scene loads requested in the frame, settings write-out.
    void finishFrame();
    // Both of the above, for runs with nothing to draw.
    void frame(float dt) {
        runFrameLogic(dt);
        finishFrame();
    }

    // The run-long services. Each is made with the engine and goes with it,
    // after every scene: scripts and components never outlive what they use.
    InputSystem& input() { return *input_; }
    ScreenCapture& capture() { return *capture_; }
    RenderRegistry& renderRegistry() { return *renderRegistry_; }
    // Made on first use (most tests lay out no text).
    FontSystem& fonts();
    // The device's services; the desktop's until another is installed.
    AndroidPlatform& platform();
    void installPlatform(std::shared_ptr<AndroidPlatform> platform);
    // The advertising service; one that never fills a request until one is
    // installed (nullptr: back to that).
    AdService& ads();
    void installAds(std::shared_ptr<AdService> service);

    // Quit requests (the exit button, window close).
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Shortcuts for scripts.
    Scene& scene() { return scenes_.activeScene(); }
    GameObject* findWithTag(const std::string& tag);
    template <class T>
    T* findObjectOfType() {
        for (Scene* s : scenes_.runningScenes())
            if (T* t = s->findObjectOfType<T>()) return t;
        return nullptr;
    }

private:
    std::filesystem::path dataDir_;
    Time time_;
    double accumulator_ = 0;
    // The services are declared before the scenes, so that they would
    // outlive them even without the explicit order of ~Engine.
    std::unique_ptr<FontSystem> fonts_;
    std::unique_ptr<RenderRegistry> renderRegistry_;
    std::unique_ptr<InputSystem> input_;
    std::unique_ptr<ScreenCapture> capture_;
    std::shared_ptr<AndroidPlatform> platform_;
    std::shared_ptr<AdService> ads_;
    std::unique_ptr<SettingsStore> settings_;
    SceneManager scenes_;
    bool quitRequested_ = false;
};

// Game time, for scripts: Engine::get().time().
inline Time& gameTime() { return Engine::get().time(); }

}  // namespace mivrel
