#include "platform/scene/engine.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/input/input_system.h"
#include "platform/render/render_registry.h"
#include "platform/services/ads.h"
#include "platform/services/android.h"
#include "platform/services/screen_capture.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/font.h"

namespace mivrel {
namespace {
Engine* gCurrent = nullptr;
}

// ------------------------------------------------------------ SceneManager

// A scene being built on a worker thread. The worker owns `scene` until it
// sets `built`; the main thread joins it before touching the scene again.
struct SceneManager::StagedLoad {
    std::shared_ptr<AsyncLoad> handle;
    std::unique_ptr<Scene> scene;
    std::exception_ptr failure;
    std::atomic<bool> built{false};
    std::thread worker;
    int gatedFrames = 0;

    StagedLoad(const std::string& name, const SceneBuilder& builder, const std::function<void(Scene&)>& prepare)
        : handle(std::make_shared<AsyncLoad>()), scene(std::make_unique<Scene>(name)) {
        handle->name_ = name;
        Scene* s = scene.get();
        s->beginOffThreadBuild();
        worker = std::thread([this, s, builder, prepare] {
            try {
                builder(*s);
                s->prepareModulesOffThread();
                if (prepare) prepare(*s);
            } catch (...) {
                failure = std::current_exception();
            }
            built.store(true, std::memory_order_release);
        });
    }
    void join() {
        if (worker.joinable()) worker.join();
    }
    ~StagedLoad() { join(); }
};

SceneManager::SceneManager()
    : persistent_(std::make_unique<Scene>("DontDestroyOnLoad")), active_(std::make_unique<Scene>("")) {}

SceneManager::~SceneManager() { unloadAll(); }

void SceneManager::unloadAll() {
    abandonBackgroundLoad();
    // The active scene goes first: its scripts may still look at survivors.
    active_ = std::make_unique<Scene>("");
    persistent_->clear();
}

void SceneManager::registerScene(const std::string& name, SceneBuilder builder) {
    builders_[name] = std::move(builder);
}

bool SceneManager::hasScene(const std::string& name) const { return builders_.count(name) != 0; }

std::vector<std::string> SceneManager::sceneNames() const {
    std::vector<std::string> out;
    out.reserve(builders_.size());
    for (const auto& [name, builder] : builders_) out.push_back(name);
    return out;
}

bool SceneManager::loadScene(const std::string& name) {
    if (!hasScene(name)) return false;
    abandonBackgroundLoad();
    pending_ = name;
    return true;
}

std::shared_ptr<AsyncLoad> SceneManager::loadSceneAsync(const std::string& name) {
    if (!hasScene(name)) return nullptr;
    abandonBackgroundLoad();
    pending_.clear();
    staged_ = std::make_unique<StagedLoad>(name, builders_.at(name), prepare_);
    return staged_->handle;
}

Scene* SceneManager::builtBackgroundScene() {
    if (!staged_ || loadMode_ != BackgroundLoads::Overlapped) return nullptr;
    // The worker's last write is `built`: after it, the scene is the main thread's.
    if (!staged_->built.load(std::memory_order_acquire) || staged_->failure) return nullptr;
    return staged_->scene.get();
}

void SceneManager::waitForBackgroundBuild() {
    if (staged_) staged_->join();
}

void SceneManager::abandonBackgroundLoad() {
    if (!staged_) return;
    staged_->join();
    staged_.reset();  // its scene goes, never attached, never awoken
}

std::vector<Scene*> SceneManager::runningScenes() { return {persistent_.get(), active_.get()}; }

void SceneManager::openNow(const std::string& name) {
    if (!hasScene(name)) throw std::runtime_error("no scene named " + name);
    pending_.clear();
    abandonBackgroundLoad();
    switchTo(name);
}

void SceneManager::performPendingLoad() {
    if (staged_) {
        if (loadMode_ == BackgroundLoads::EndOfFrame) staged_->join();
        if (!staged_->built.load(std::memory_order_acquire)) return;
        staged_->join();
        if (loadMode_ == BackgroundLoads::Overlapped && gate_ && !staged_->failure &&
            staged_->gatedFrames++ < kMaxGatedFrames && !gate_(*staged_->scene))
            return;
        std::unique_ptr<StagedLoad> done = std::move(staged_);
        // A builder that threw fails the frame that would show its scene,
        // as it would have failed a load at once.
        if (done->failure) std::rethrow_exception(done->failure);
        // The old scene goes before the new one's components attach and its
        // scripts wake (see switchTo).
        active_.reset();
        active_ = std::move(done->scene);
        active_->finishOffThreadBuild();
        activated();
        done->handle->done_ = true;
        return;
    }
    if (pending_.empty()) return;
    std::string name;
    name.swap(pending_);
    switchTo(name);
}

void SceneManager::switchTo(const std::string& name) {
    // The old scene and everything in it goes before the new one is built,
    // so singletons set by the new scene's scripts are not cleared by the
    // old scene's onDestroy.
    active_.reset();
    active_ = std::make_unique<Scene>(name);
    Scene& s = *active_;
    s.beginBuild();
    builders_.at(name)(s);
    s.endBuild();  // awake hooks run here, in creation order
    activated();
}

void SceneManager::activated() {
    active_->notifyBuilt();
    const std::string name = active_->name();
    Trace::line("scene " + name);
    if (onSceneActivated) onSceneActivated(name);
}

// ------------------------------------------------------------------ Engine

Engine::Engine(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) {
    if (gCurrent) {
        // Two at once would share the scripts' singletons: a programming error.
        Log::error("mivrel: a second Engine while one runs");
        std::abort();
    }
    gCurrent = this;
    renderRegistry_ = std::make_unique<RenderRegistry>();
    input_ = std::make_unique<InputSystem>();
    capture_ = std::make_unique<ScreenCapture>();
    std::filesystem::path storeFile = dataDir_ / "settings.txt";
    settings_ = std::make_unique<SettingsStore>(storeFile);
}

Engine::~Engine() {
    // Scenes go first: their scripts and components use the services to the
    // end (a survivor's onDestroy may save, a button lets go of its pointer).
    // Then the store writes out what they left, and the services go.
    scenes_.unloadAll();
    ads_.reset();
    platform_.reset();
    settings_.reset();
    capture_.reset();
    input_.reset();
    // The renderers went with their scenes (and a window's renderer goes
    // before its engine): the registry and the glyph atlas go last.
    renderRegistry_.reset();
    fonts_.reset();
    gCurrent = nullptr;
}

Engine& Engine::get() {
    assert(gCurrent && "no Engine running");
    return *gCurrent;
}

bool Engine::exists() { return gCurrent != nullptr; }

SettingsStore& Engine::settings() { return *settings_; }

FontSystem& Engine::fonts() {
    if (!fonts_) fonts_ = std::make_unique<FontSystem>();
    return *fonts_;
}

AdService& Engine::ads() {
    if (!ads_) ads_ = AdService::unfilled();
    return *ads_;
}

void Engine::installAds(std::shared_ptr<AdService> service) { ads_ = std::move(service); }

AndroidPlatform& Engine::platform() {
    if (!platform_) platform_ = std::make_shared<DesktopPlatform>();
    return *platform_;
}

void Engine::installPlatform(std::shared_ptr<AndroidPlatform> platform) { platform_ = std::move(platform); }

std::string Engine::persistentDataPath() const {
    std::string p = dataDir_.string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

GameObject* Engine::findWithTag(const std::string& tag) {
    for (Scene* s : scenes_.runningScenes())
        if (GameObject* g = s->findWithTag(tag)) return g;
    return nullptr;
}

void Engine::runFrameLogic(float dt) {
    if (dt < 0) dt = 0;
    ++time_.frameCount;
    time_.unscaledDeltaTime = dt;
    dt *= std::max(time_.timeScale, 0.0f);

    auto scenes = scenes_.runningScenes();
    for (Scene* s : scenes) s->runStarts();

    // Fixed steps: whole steps of 0.02 s covering the frame time.
    accumulator_ += dt;
    int steps = 0;
    const double step = Time::kFixedDeltaTime;
    while (accumulator_ + 1e-9 >= step && steps < Time::kMaxStepsPerFrame) {
        accumulator_ -= step;
        ++steps;
        time_.inFixedStep = true;
        time_.deltaTime = Time::kFixedDeltaTime;
        for (Scene* s : scenes) s->runFixedUpdate();
        for (Scene* s : scenes) s->stepModules(Time::kFixedDeltaTime);
        time_.inFixedStep = false;
        for (Scene* s : scenes) s->runStarts();
    }
    if (steps == Time::kMaxStepsPerFrame) accumulator_ = 0;  // drop the backlog
    time_.stepsThisFrame = steps;

    time_.time += dt;
    time_.deltaTime = dt;
    for (Scene* s : scenes) s->runStarts();
    for (Scene* s : scenes) s->runUpdate();
    for (Scene* s : scenes) s->runDelayedCallsAndTasks(time_.time, time_.frameCount);
    for (Scene* s : scenes) s->runLateUpdate();
    for (Scene* s : scenes) s->endFrame(time_.time);
}

void Engine::finishFrame() {
    scenes_.performPendingLoad();
    if (settings_->writeDue()) settings_->flush();
}

}  // namespace mivrel
