/*
 * Checks how scenes, objects and scripts live through loads and frames: the order of the hooks,
 * foreground and background loads, delayed destruction, calls by name, resumable tasks, templates
 * and transforms. Most tests register builders under scene names, open one with openNow and then
 * step the engine frame by frame. Recorder scripts append each hook to the fixture's log, which is
 * compared with an expected list and often cleared between phases. Frames of zero length are used
 * where fixed steps would only clutter that list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/engine.h"
#include "test_support.h"

namespace mivrel {
namespace {

// Records the hooks it receives into a shared log.
struct Recorder : Behaviour {
    // Has to be set before the first hook arrives, since the hooks write through it unchecked.
    std::vector<std::string>* log = nullptr;
    std::string id;
    void awake() override { log->push_back(id + ".awake"); }
    void start() override { log->push_back(id + ".start"); }
    void fixedUpdate() override { log->push_back(id + ".fixed"); }
    void update() override { log->push_back(id + ".update"); }
    void lateUpdate() override { log->push_back(id + ".late"); }
    void onDestroy() override { log->push_back(id + ".destroy"); }
};

struct SceneTest : testing::EngineTest {
    // Members of this struct are destroyed before those of its base, which holds the engine. Left
    // to that order, an onDestroy at the engine's end would write to a dead log.
    std::vector<std::string> log;
    // Surviving scripts write to the log when the engine ends: it ends first.
    ~SceneTest() override { engine.reset(); }
    // Fills in the log and id after addComponent, which is early enough because it is called from
    // builders, and awake is held back until the builder returns.
    Recorder& recorder(GameObject& g, const std::string& id) {
        auto& r = g.addComponent<Recorder>();
        r.log = &log;
        r.id = id;
        return r;
    }
};

TEST_F(SceneTest, HookOrderOfAFrame) {
    engine->scenes().registerScene("a", [&](Scene& s) { recorder(s.createObject("x"), "x"); });
    engine->scenes().openNow("a");
    // openNow builds and wakes the scene before it returns, while start waits for the first frame.
    EXPECT_EQ(log, (std::vector<std::string>{"x.awake"}));
    log.clear();
    engine->frame(0.05f);  // two whole fixed steps of 0.02 s, 0.01 s carried over
    EXPECT_EQ(log, (std::vector<std::string>{"x.start", "x.fixed", "x.fixed", "x.update", "x.late"}));
    log.clear();
    engine->frame(0.01f);  // the carried 0.01 s completes a third step
    EXPECT_EQ(log, (std::vector<std::string>{"x.fixed", "x.update", "x.late"}));
}

TEST_F(SceneTest, AwakeWaitsForTheBuilderAndInactiveObjectsWakeOnActivation) {
    GameObject* hidden = nullptr;
    engine->scenes().registerScene("a", [&](Scene& s) {
        recorder(s.createObject("first"), "first");
        log.push_back("builder");
        hidden = &s.createObject("hidden");
        // Made inactive before the script is added, so the script joins an object that is already
        // asleep.
        hidden->setActive(false);
        recorder(*hidden, "hidden");
    });
    engine->scenes().openNow("a");
    EXPECT_EQ(log, (std::vector<std::string>{"builder", "first.awake"}));
    log.clear();
    frames(2);
    // rfind with position 0 can match at the very beginning only, so this is a test for the
    // prefix.
    for (auto& l : log) EXPECT_EQ(l.rfind("hidden", 0), std::string::npos) << l;
    log.clear();
    hidden->setActive(true);
    // awake runs inside setActive itself; start is left to the next frame.
    EXPECT_EQ(log, (std::vector<std::string>{"hidden.awake"}));
    engine->frame(0.0f);
    // log[0] is the awake from above. Starts come before updates, so this start precedes the
    // update of "first" although that object was made earlier.
    EXPECT_EQ(log[1], "hidden.start");
}

// Disabling a script is weaker than deactivating its object: it still gets awake with the scene,
// but start and the updates wait until it is enabled.
TEST_F(SceneTest, DisabledScriptStartsWhenEnabledAndSkipsUpdates) {
    Recorder* r = nullptr;
    engine->scenes().registerScene("a", [&](Scene& s) {
        r = &recorder(s.createObject("x"), "x");
        r->setEnabled(false);
    });
    engine->scenes().openNow("a");
    frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"x.awake"}));
    r->setEnabled(true);
    log.clear();
    engine->frame(0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"x.start", "x.update", "x.late"}));
}

// Overrides no hook, so there is nothing in it worth calling each frame. After two frames the
// engine must have noticed and wantsHook must be false for the three frame hooks.
struct Idle : Behaviour {};
TEST_F(SceneTest, ScriptsWithoutAHookLeaveItsList) {
    Idle* idle = nullptr;
    engine->scenes().registerScene("a", [&](Scene& s) { idle = &s.createObject("i").addComponent<Idle>(); });
    engine->scenes().openNow("a");
    frames(2);
    EXPECT_FALSE(idle->wantsHook(Behaviour::kUpdate));
    EXPECT_FALSE(idle->wantsHook(Behaviour::kFixedUpdate));
    EXPECT_FALSE(idle->wantsHook(Behaviour::kLateUpdate));
}

TEST_F(SceneTest, LoadReplacesAllButSurvivors) {
    engine->scenes().registerScene("a", [&](Scene& s) {
        GameObject& keep = s.createObject("keep");
        keep.setTag("sound");
        recorder(keep, "keep");
        keep.dontDestroyOnLoad();
        recorder(s.createObject("gone"), "gone");
    });
    engine->scenes().registerScene("b", [&](Scene& s) { recorder(s.createObject("new"), "new"); });
    engine->scenes().openNow("a");
    frames(1);
    // loadScene only accepts the request here; the swap happens in the next frame, which is why
    // the log can be cleared after it and still catch "gone.destroy".
    EXPECT_TRUE(engine->scenes().loadScene("b"));
    // An unknown name is refused and leaves the accepted load of "b" in place, as the next frame
    // shows.
    EXPECT_FALSE(engine->scenes().loadScene("nosuchscene"));
    log.clear();
    frames(1);
    EXPECT_EQ(engine->scenes().activeSceneName(), "b");
    EXPECT_NE(std::find(log.begin(), log.end(), "gone.destroy"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "keep.destroy"), log.end());
    ASSERT_NE(engine->findWithTag("sound"), nullptr);
    EXPECT_EQ(engine->findWithTag("sound")->name(), "keep");
    log.clear();
    // The survivor must go on receiving hooks beside the new scene's scripts, not merely stay
    // findable.
    frames(1);
    EXPECT_NE(std::find(log.begin(), log.end(), "keep.update"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "new.update"), log.end());
}

TEST_F(SceneTest, BackgroundLoadTurnsDoneWhenTheSceneIsActive) {
    engine->scenes().registerScene("a", [](Scene& s) { s.createObject("a"); });
    engine->scenes().registerScene("b", [](Scene& s) { s.createObject("b"); });
    engine->scenes().openNow("a");
    // An unknown name gives no handle at all, so callers have to test for null.
    EXPECT_EQ(engine->scenes().loadSceneAsync("nosuchscene"), nullptr);
    auto h = engine->scenes().loadSceneAsync("b");
    ASSERT_TRUE(h);
    EXPECT_FALSE(h->isDone());
    frames(1);
    EXPECT_TRUE(h->isDone());
    EXPECT_EQ(engine->scenes().activeSceneName(), "b");
}

TEST_F(SceneTest, ALoadAtOnceReplacesABackgroundLoadStillBeingBuilt) {
    // Shared with the builder, which keeps its own copy, so the gate lives as long as the builder
    // can still wait on it.
    auto gate = std::make_shared<testing::BuildGate>();
    engine->scenes().setBackgroundLoads(BackgroundLoads::Overlapped);
    engine->scenes().registerScene("a", [](Scene& s) { s.createObject("a"); });
    engine->scenes().registerScene("slow", [&, gate](Scene& s) {
        gate->wait();
        // The frames below go on while this builder waits, so it runs beside them. The recorder
        // merely stores the log's address here; pushing to the log from this builder could clash
        // with the main thread.
        recorder(s.createObject("slow"), "slow");
    });
    engine->scenes().registerScene("b", [&](Scene& s) { recorder(s.createObject("b"), "b"); });
    engine->scenes().openNow("a");
    auto h = engine->scenes().loadSceneAsync("slow");
    frames(3);
    EXPECT_EQ(engine->scenes().activeSceneName(), "a");
    EXPECT_FALSE(h->isDone());
    // Releases the builder so that its build can come to an end; the load of "b" must win even
    // though "slow" is now free to finish.
    gate->open();
    EXPECT_TRUE(engine->scenes().loadScene("b"));
    frames(2);
    EXPECT_EQ(engine->scenes().activeSceneName(), "b");
    EXPECT_FALSE(engine->scenes().backgroundLoadRunning());
    // The handle of a dropped load never turns done, so code that waits for isDone alone would
    // wait for ever.
    EXPECT_FALSE(h->isDone());
    // The dropped scene's scripts never woke, so they never saw onDestroy.
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("slow.", 0) == 0; }), 0);
}

// The load is accepted and gives a handle as usual. The exception comes out of frame(), on the
// caller's side, and the scene shown before stays active.
TEST_F(SceneTest, ABuilderThatThrowsInTheBackgroundFailsTheFrameThatWouldShowIt) {
    engine->scenes().registerScene("a", [](Scene& s) { s.createObject("a"); });
    engine->scenes().registerScene("broken", [](Scene& s) {
        s.createObject("half");
        throw std::runtime_error("no road here");
    });
    engine->scenes().openNow("a");
    ASSERT_TRUE(engine->scenes().loadSceneAsync("broken"));
    EXPECT_THROW(frames(1), std::runtime_error);
    EXPECT_EQ(engine->scenes().activeSceneName(), "a");
}

TEST_F(SceneTest, ABuiltSceneWaitsForTheActivationGateInOverlappedLoadsOnly) {
    engine->scenes().registerScene("a", [](Scene& s) { s.createObject("a"); });
    engine->scenes().registerScene("b", [&](Scene& s) { recorder(s.createObject("b"), "b"); });
    engine->scenes().openNow("a");
    int asked = 0;
    bool open = false;
    Scene* seen = nullptr;
    // Counts the questions and keeps the scene it was asked about, so that the test can tell how
    // often and for which scene the gate was consulted.
    engine->scenes().setActivationGate([&](Scene& s) {
        ++asked;
        seen = &s;
        return open;
    });

    // Frames that end on a finished build: the gate holds the scene back,
    // and the built scene is there to be prepared, not yet awake.
    engine->scenes().setBackgroundLoads(BackgroundLoads::Overlapped);
    auto h = engine->scenes().loadSceneAsync("b");
    // Makes the count exact. Without it the number of frames that find a finished build would
    // depend on how fast the build ran.
    engine->scenes().waitForBackgroundBuild();
    frames(3);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(engine->scenes().activeSceneName(), "a");
    EXPECT_FALSE(h->isDone());
    ASSERT_NE(engine->scenes().builtBackgroundScene(), nullptr);
    EXPECT_EQ(engine->scenes().builtBackgroundScene(), seen);
    EXPECT_EQ(engine->scenes().builtBackgroundScene()->name(), "b");
    EXPECT_TRUE(log.empty()) << "nothing of the held scene woke";
    open = true;
    frames(1);
    EXPECT_TRUE(h->isDone());
    EXPECT_EQ(engine->scenes().activeSceneName(), "b");
    EXPECT_EQ(engine->scenes().builtBackgroundScene(), nullptr);

    // A gate that never opens is overruled: no load waits for ever.
    open = false;
    asked = 0;
    h = engine->scenes().loadSceneAsync("a");
    engine->scenes().waitForBackgroundBuild();
    // The gate is asked, and refuses, in kMaxGatedFrames frames; the one after that shows the
    // scene without asking.
    frames(SceneManager::kMaxGatedFrames + 1);
    EXPECT_EQ(asked, SceneManager::kMaxGatedFrames);
    EXPECT_TRUE(h->isDone());
    EXPECT_EQ(engine->scenes().activeSceneName(), "a");

    // Loads that end with their frame (headless runs, tests) never wait.
    engine->scenes().setBackgroundLoads(BackgroundLoads::EndOfFrame);
    asked = 0;
    h = engine->scenes().loadSceneAsync("b");
    EXPECT_EQ(engine->scenes().builtBackgroundScene(), nullptr);
    frames(1);
    // The gate is still closed at this point, so the load gets through because it is not
    // consulted, not because it agreed.
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(h->isDone());
    EXPECT_EQ(engine->scenes().activeSceneName(), "b");
}

TEST_F(SceneTest, DestroyTakesChildrenAtTheEndOfTheFrame) {
    GameObject *parent = nullptr, *child = nullptr;
    engine->scenes().registerScene("a", [&](Scene& s) {
        parent = &s.createObject("p");
        child = &s.createObject("c", &parent->transform());
        child->setTag("t");
        recorder(*child, "c");
    });
    engine->scenes().openNow("a");
    frames(1);
    // Marks the whole subtree at once, while the objects themselves stay in memory until the end
    // of the frame; hence the child can still be asked whether it is destroyed.
    engine->scene().destroy(*parent);
    EXPECT_EQ(engine->findWithTag("t"), nullptr);  // gone for searches at once
    EXPECT_TRUE(child->destroyed());
    log.clear();
    frames(1);
    // The exact list also shows that a destroyed object gets no update in its last frame. From
    // here on parent and child must not be used.
    EXPECT_EQ(log, (std::vector<std::string>{"c.destroy"}));
    EXPECT_EQ(engine->scene().objects().size(), 0u);
}

// Names are bound in the constructor, so they are known before any hook runs or anyone calls
// invoke.
struct Caller : Behaviour {
    int saves = 0;
    Caller() {
        bindCall("save", [this] { ++saves; });
    }
};

TEST_F(SceneTest, DelayedCallsByName) {
    Caller* c = nullptr;
    engine->scenes().registerScene("a", [&](Scene& s) { c = &s.createObject("c").addComponent<Caller>(); });
    engine->scenes().openNow("a");
    c->invoke("save", 1.0f);
    // An unbound name is accepted without an error but schedules nothing.
    c->invoke("unbound", 1.0f);
    EXPECT_TRUE(c->isInvoking("save"));
    EXPECT_FALSE(c->isInvoking("unbound"));
    // At 60 frames a second the call is due around frame 60. Looking after 59 and then after 61
    // leaves a frame for rounding in the summed time.
    frames(59);
    EXPECT_EQ(c->saves, 0);
    frames(2);
    EXPECT_EQ(c->saves, 1);
    EXPECT_FALSE(c->isInvoking("save"));
    c->invoke("save", 0.5f);
    c->cancelInvoke("save");
    // A full second, twice the cancelled delay, so a call that had survived the cancel would show.
    frames(60);
    EXPECT_EQ(c->saves, 1);
}

// A task that passes through both kinds of wait and notes how far it has come. start hands it to
// startTask, which ties it to this script's object.
struct Tasker : Behaviour {
    std::vector<std::string> steps;
    void start() override { startTask(run()); }
    Task run() {
        steps.push_back("begin");
        co_await NextFrame{};
        steps.push_back("next");
        co_await WaitSeconds{0.5f};
        steps.push_back("after");
    }
};

TEST_F(SceneTest, ResumableTasksWaitAFrameOrSeconds) {
    Tasker* t = nullptr;
    engine->scenes().registerScene("a", [&](Scene& s) { t = &s.createObject("t").addComponent<Tasker>(); });
    engine->scenes().openNow("a");
    engine->frame(0.1f);
    EXPECT_EQ(t->steps, (std::vector<std::string>{"begin"}));  // runs to its first wait at once
    engine->frame(0.1f);
    EXPECT_EQ(t->steps.size(), 2u);
    // The half second counts from the second frame, where the wait began. Four more frames make
    // 0.4 s, still too short; the fifth completes it.
    for (int i = 0; i < 4; ++i) engine->frame(0.1f);
    EXPECT_EQ(t->steps.size(), 2u);
    engine->frame(0.1f);
    EXPECT_EQ(t->steps.size(), 3u);
}

TEST_F(SceneTest, TasksEndWhenTheObjectIsDeactivated) {
    Tasker* t = nullptr;
    engine->scenes().registerScene("a", [&](Scene& s) { t = &s.createObject("t").addComponent<Tasker>(); });
    engine->scenes().openNow("a");
    engine->frame(0.1f);
    // Switching off ends the task for good. Switching on again neither resumes it nor calls start
    // a second time, so "begin" stays the only step though the ten frames cover both waits.
    t->gameObject().setActive(false);
    t->gameObject().setActive(true);
    for (int i = 0; i < 10; ++i) engine->frame(0.1f);
    EXPECT_EQ(t->steps, (std::vector<std::string>{"begin"}));
}

TEST_F(SceneTest, TemplatesMakeCopiesThatWakeWithTheirFields) {
    struct Marker : Behaviour {
        int value = 0;
        // Stays -1 if awake never ran and would be 0 if it ran before the template had set the
        // value, so 7 proves the order.
        int seenInAwake = -1;
        void awake() override { seenInAwake = value; }
    };
    // A template is a function that builds one object. Each instantiate calls it anew, and awake
    // is held back until it has returned.
    Template prop = [](Scene& s) -> GameObject& {
        GameObject& g = s.createObject("prop");
        g.addComponent<Marker>().value = 7;
        return g;
    };
    engine->scenes().registerScene("a", [](Scene&) {});
    engine->scenes().openNow("a");
    GameObject& a = engine->scene().instantiate(prop, {1, 2, 3}, Quat::euler(0, 90, 0));
    GameObject& b = engine->scene().instantiate(prop);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(a.getComponent<Marker>()->seenInAwake, 7);
    EXPECT_EQ(a.transform().position(), Vec3(1, 2, 3));
    EXPECT_NEAR(a.transform().eulerAngles().y, 90.0f, 1e-3);
    EXPECT_EQ(engine->scene().findObjectsOfType<Marker>().size(), 2u);
}

// Scripts that make their object survive loads while a hook list is walked:
// in its update (the object leaves the scene's lists at once) and through a
// copy whose awake does it (as the run-long objects do).
struct Survivor : Recorder {
    // Both flags are off by default, so a test chooses the moment at which the object moves out of
    // its scene. The update flag clears itself to make the move happen once.
    bool leaveInUpdate = false;
    bool leaveInAwake = false;
    void awake() override {
        Recorder::awake();
        if (leaveInAwake) gameObject().dontDestroyOnLoad();
    }
    void update() override {
        Recorder::update();
        if (leaveInUpdate) {
            leaveInUpdate = false;
            gameObject().dontDestroyOnLoad();
        }
    }
};

TEST_F(SceneTest, ScriptsLeavingDuringAWalkNeitherSkipNorRepeatOthers) {
    Survivor* first = nullptr;
    engine->scenes().registerScene("a", [&](Scene& s) {
        first = &s.createObject("first").addComponent<Survivor>();
        first->log = &log;
        first->id = "first";
        for (const char* id : {"b", "c", "d"}) recorder(s.createObject(id), id);
    });
    engine->scenes().openNow("a");
    // Gets the starts out of the way, so that the frames compared below hold updates and late
    // updates alone.
    engine->frame(0.0f);
    log.clear();

    first->leaveInUpdate = true;
    // "first" leaves the list from the front while it is being walked. Simply erasing it would
    // shift "b" into its place and skip it; walking the persistent list afterwards would update
    // "first" twice.
    engine->frame(0.0f);
    // The survivor's late update comes first now: the persistent scene runs first.
    EXPECT_EQ(log, (std::vector<std::string>{"first.update", "b.update", "c.update", "d.update", "first.late", "b.late",
                                             "c.late", "d.late"}));
    log.clear();
    engine->frame(0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"first.update", "b.update", "c.update", "d.update", "first.late", "b.late",
                                             "c.late", "d.late"}));
}

TEST_F(SceneTest, AnObjectWokenDuringAWalkThatSurvivesFromItsAwakeLeavesTheWalkWhole) {
    // An object made inactive, earlier in the scene than the script that
    // shows it; once shown it wakes and makes itself survive.
    struct Shower : Recorder {
        GameObject* hidden = nullptr;
        void update() override {
            Recorder::update();
            // Testing activeSelf makes the activation happen in one frame only.
            if (hidden && !hidden->activeSelf()) hidden->setActive(true);
        }
    };
    engine->scenes().registerScene("a", [&](Scene& s) {
        GameObject& hidden = s.createObject("hidden");
        auto& k = hidden.addComponent<Survivor>();
        k.log = &log;
        k.id = "hidden";
        k.leaveInAwake = true;
        // This comes before any awake, since the builder has not returned, so the object stays
        // asleep until the shower activates it.
        hidden.setActive(false);
        auto& shower = s.createObject("shower").addComponent<Shower>();
        shower.log = &log;
        shower.id = "shower";
        shower.hidden = &hidden;
        for (const char* id : {"b", "c"}) recorder(s.createObject(id), id);
    });
    engine->scenes().openNow("a");
    log.clear();
    engine->frame(0.0f);
    // "hidden" wakes in the middle of the update walk and leaves the scene at once, yet "b" and
    // "c" after it still run once each. It gets no start or update of its own in this frame.
    EXPECT_EQ(log, (std::vector<std::string>{"shower.start", "b.start", "c.start", "shower.update", "hidden.awake",
                                             "b.update", "c.update", "shower.late", "b.late", "c.late"}));
    log.clear();
    engine->frame(0.0f);
    // The newcomer now starts, and it runs ahead of the others because the persistent scene is
    // walked first.
    EXPECT_EQ(log, (std::vector<std::string>{"hidden.start", "hidden.update", "shower.update", "b.update", "c.update",
                                             "hidden.late", "shower.late", "b.late", "c.late"}));
}

TEST(TransformTest, WorldAndLocalPoseAndYawIn0To360) {
    testing::EngineFixture f;
    f.engine->scenes().registerScene("a", [](Scene&) {});
    f.engine->scenes().openNow("a");
    Scene& s = f.engine->scene();
    GameObject& p = s.createObject("p");
    GameObject& c = s.createObject("c", &p.transform());
    p.transform().setPosition({10, 0, 0});
    p.transform().setEulerAngles({0, 90, 0});
    // A yaw of 90 turns the parent's forward axis to +x, so the child lands at 10 + 2 = 12; at -90
    // it lands at 10 - 2 = 8.
    c.transform().setLocalPosition({0, 0, 2});  // two metres ahead of the parent
    Vec3 w = c.transform().position();
    EXPECT_NEAR(w.x, 12.0f, 1e-4);
    EXPECT_NEAR(w.z, 0.0f, 1e-4);
    p.transform().setEulerAngles({0, -90, 0});
    EXPECT_NEAR(p.transform().eulerAngles().y, 270.0f, 1e-3);
    // Detaching keeps the world position, so x is still 8 and does not fall back to the local 0.
    c.transform().setParent(nullptr);
    EXPECT_NEAR(c.transform().position().x, 8.0f, 1e-4);
    EXPECT_EQ(p.transform().childCount(), 0u);

    // Different angles can describe one rotation, so the round trip is judged by the angle between
    // the rotations, and yaw alone is compared directly. No case has a yaw of 0, where a tiny
    // error could read as nearly 360.
    const Vec3 cases[] = {{10, 20, 30}, {350, 45, 0}, {0, 359, 5}, {30, 200, 120}};
    for (Vec3 e : cases) {
        Vec3 back = Quat::euler(e).eulerAngles();
        EXPECT_LT(angleBetween(Quat::euler(back), Quat::euler(e)), 0.05f) << e.x << "," << e.y << "," << e.z;
        EXPECT_NEAR(back.y, e.y, 0.05f);
    }
}

}  // namespace
}  // namespace mivrel
