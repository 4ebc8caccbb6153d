/*
 * Plays the game by itself with one small step script per screen. A behaviour that outlives scene
 * loads checks the active scene's name each frame, restarts its step counter and clock when the
 * name changes, and runs that screen's routine, which presses buttons by name or lets a NavAgent
 * drive the car. Two flags outlast the scene changes and tell the main menu whether the run is
 * beginning or over. The outcome gathers in one static result, which installDemo returns by
 * reference before anything has been played.
 */
#include "content/demo.h"

#include <cstdio>
#include <string>

#include "content/game_content.h"
#include "content/race_autopilot.h"
#include "content/race_scene.h"
#include "content/scenes/scenes.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/services/ads.h"
#include "platform/services/ads_house.h"
#include "platform/storage/settings_store.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_components.h"
#include "platform/vehicle/nav_agent.h"
#include "progress/alldata.h"
#include "racing/gamemanager.h"
#include "racing/TrackOneRaceManager.h"
#include "racing/transitscene.h"

namespace mivrel {

namespace {

DemoResult g_result;

// Flushed line by line, so progress shows at once even when the output goes to a pipe or a file.
void say(const std::string& line) {
    std::printf("demo: %s\n", line.c_str());
    std::fflush(stdout);
}

int32_t score() { return alldata::Instance ? alldata::Instance->allscore : 0; }

// A negative track becomes a huge size_t, so the one comparison rejects both ends of the range and
// gives 0.
int32_t progressOf(int track) {
    if (!alldata::Instance || size_t(track) >= alldata::Instance->raceprogress.size()) return 0;
    return alldata::Instance->raceprogress[size_t(track)];
}

// Presses an on-screen button of the active scene, as a finger would.
bool press(const std::string& name) {
    // False when the object, its Button or its interactable state is missing. The callers ignore
    // the result and have already moved to the next step, so a missed press is not repeated.
    GameObject* g = Engine::get().scene().find(name);
    Button* b = g ? g->getComponent<Button>() : nullptr;
    if (!b || !b->interactable) return false;
    b->click();
    return true;
}

// Survives the scene loads and plays each screen as it comes.
class DemoDirector : public Behaviour {
public:
    std::string firstScene;

    void awake() override { gameObject().dontDestroyOnLoad(); }

    void update() override {
        const std::string& scene = Engine::get().scenes().activeSceneName();
        if (scene != scene_) {
            // Steps and times belong to one screen. Only a change of name restarts them.
            scene_ = scene;
            since_ = 0;
            step_ = 0;
        }
        since_ += gameTime().deltaTime;
        closeAdvert();
        if (!firstScene.empty() && scene == "mainmenu") {
            // Straight on from the menu to the scene asked for.
            say("starting at " + firstScene);
            // The destination must be stored before the loading scene is asked for. Clearing
            // firstScene afterwards lets the next visit to the menu play its normal part.
            Engine::get().settings().setString("loadingscene", firstScene);
            Engine::get().scenes().loadScene("loading");
            firstScene.clear();
            return;
        }
        // The rfind test below is a prefix match, so "track1" to "track4" all go to race().
        if (scene == "mainmenu") mainMenu();
        else if (scene == "freeride1") city();
        else if (scene == "cellectscene") selection();
        else if (scene.rfind("track", 0) == 0) race();
        else if (scene == "transitscene") result();
    }

private:
    // A house advert over the screen is closed after a few seconds, as a
    // player would, so the attract mode shows the game.
    void closeAdvert() {
        // With another kind of ad service the cast gives null and there is nothing to close.
        auto* house = dynamic_cast<HouseAdService*>(&Engine::get().ads());
        if (!house || !house->shownCard() || house->watchedSeconds() < 3) return;
        say("advert: closed");
        house->closeShownCard();
    }

    // Runs `what` once `after` seconds into the current screen, as step `n`.
    template <class F>
    void at(int n, float after, F what) {
        // Times count from entering the screen, not from the step before: steps at 1.5, 2.5 and
        // 3.5 seconds run one second apart. The step advances before the action, so the action may
        // set step_ itself.
        if (step_ == n && since_ >= after) {
            ++step_;
            what();
        }
    }

    void mainMenu() {
        // While the menu is still up after Play, started_ is already true but step_ is 1, so the
        // closing part below, which waits for step 0, does not fire.
        if (!raced_ && !started_) {
            at(0, 2.0f, [&] {
                started_ = true;
                g_result.scoreBefore = score();
                say("main menu, score " + std::to_string(score()) + ": Play");
                press("playbutton");
            });
            return;
        }
        at(0, 1.0f, [&] {
            g_result.scoreAfter = score();
            g_result.finished = true;
            say("back in the main menu, score " + std::to_string(score()));
            say("done: won " + std::to_string(score() - g_result.scoreBefore) + ", score " + std::to_string(score()));
            Engine::get().requestQuit();
        });
    }

    // Drives the car to the race-tracks zone on the navigation mesh and
    // presses the zone's button when it shows.
    void city() {
        GameObject* car = gamemanager::instace ? gamemanager::instace->theplayer : nullptr;
        GameObject* zone = Engine::get().scene().find("racetrackszone");
        if (!car || !zone) return;
        at(0, 1.0f, [&] {
            say("city: driving to the race-tracks zone");
            NavAgent* agent = car->getComponent<NavAgent>();
            if (!agent) agent = &car->addComponent<NavAgent>();
            agent->setEnabled(true);
            agent->setDestination(zone->transform().position());
        });
        // The 90 seconds include the first one spent waiting. The car is set down slightly above
        // the zone with its speed cleared, so it does not carry on out of it.
        if (step_ == 1 && since_ > 90) {
            // Held up for too long: carried the rest of the way.
            ++step_;
            say("city: carried to the zone");
            car->transform().setPosition(zone->transform().position() + Vec3{0, 0.3f, 0});
            if (auto* body = car->getComponent<Rigidbody>()) body->setVelocity({});
        }
        // Watches for the button whether the car drove (step 1) or was carried (step 2). Step 3
        // ends both the watch and the time limit, so the button is pressed once.
        if (step_ >= 1 && step_ < 3) {
            GameObject* button = Engine::get().scene().find("racetracksbutton");
            if (button && button->activeInHierarchy()) {
                step_ = 3;
                if (auto* agent = car->getComponent<NavAgent>()) agent->setEnabled(false);
                say("city: race-tracks zone after " + std::to_string(int(since_)) + " s: race tracks");
                press("racetracksbutton");
            }
        }
    }

    void selection() {
        at(0, 1.5f, [&] {
            say("race selection: race");
            press("racebutton");
        });
        at(1, 2.5f, [&] {
            // Finds the first track with progress below 6: progress 6, 6, 2 gives index 2 and
            // "track3button". If the first three are all at 6 or more, the search stops at index
            // 3, the fourth track.
            track_ = 0;
            while (track_ < 3 && progressOf(track_) >= 6) ++track_;
            say("race selection: track " + std::to_string(track_ + 1));
            press("track" + std::to_string(track_ + 1) + "button");
        });
        at(2, 3.5f, [&] {
            if (progressOf(track_) < 6) {
                say("race selection: new challenge " + std::to_string(progressOf(track_) + 1));
                press("newchallangebutton");
            } else {
                say("race selection: last challenge");
                press("oldchallangebutton");
            }
        });
    }

    void race() {
        // True only when the demo began straight at a track, where no menu visit has noted the
        // score.
        if (!started_) {
            started_ = true;
            g_result.scoreBefore = score();
        }
        auto* rules = Engine::get().scene().findObjectOfType<TrackOneRaceManager>();
        if (!rules) return;
        at(0, 0.0f, [&] {
            say(scene_ + ": on the grid, challenge " +
                std::to_string(Engine::get().settings().getInt("chalangenum", 0) + 1) + ", three laps");
        });
        if (step_ == 1 && rules->racestartedNow()) {
            ++step_;
            say(scene_ + ": go");
        }
        // Step 2 waits for one lap and step 3 for two, each reported once. Step 4 would need three
        // laps, which the last test excludes, so the finish is left to the winner check.
        if (step_ >= 2 && step_ < 5 && rules->laps[0] >= step_ - 1 && rules->laps[0] < 3) {
            say(scene_ + ": lap " + std::to_string(rules->laps[0]) + " done at " + std::to_string(int(since_)) + " s");
            ++step_;
        }
        // Reached from any earlier step. The clock restarts so that the 3 seconds before leaving
        // count from the finish, not from the start of the scene.
        if (step_ < 6 && rules->winner() >= 0) {
            step_ = 6;
            since_ = 0;
            raced_ = true;
            const int w = rules->winner();
            say(scene_ + ": " + (w == 0 ? std::string("the player's car wins") : "car " + std::to_string(w) + " wins"));
        }
        at(6, 3.0f, [&] {
            say(scene_ + ": leave");
            press("leave");
        });
    }

    void result() {
        at(0, 1.0f, [&] {
            auto* screen = Engine::get().scene().findObjectOfType<transitscene>();
            const std::string status = screen && screen->racestatustext ? screen->racestatustext->text : "";
            say("race result: " + status + ", prize " + std::to_string(screen ? screen->shownCount() : 0) + ", score " +
                std::to_string(score()));
            press("mainmenubutton");
        });
    }

    std::string scene_;
    float since_ = 0;
    int step_ = 0;
    int track_ = 0;
    // Set once a winner is known; started_ is set once scoreBefore has been taken. Neither is
    // reset on a scene change.
    bool raced_ = false;
    bool started_ = false;
};

}  // namespace

const DemoResult& installDemo(SceneManager& scenes, const std::string& firstScene) {
    // The name is captured by copy because the builder runs later, when the caller's string may be
    // gone.
    scenes.registerScene(kStartupScene, [firstScene](Scene& s) {
        buildStartup(s);
        s.createObject("demo").addComponent<DemoDirector>().firstScene = firstScene;
    });
    const SceneBuilder tracks[4] = {buildTrack1, buildTrack2, buildTrack3, buildTrack4};
    for (int t = 0; t < 4; ++t) {
        // The normal builder runs first, so the player's cars exist before the computer is put at
        // their wheels.
        scenes.registerScene("track" + std::to_string(t + 1), [b = tracks[t]](Scene& s) {
            b(s);
            putComputerAtWheelOfPlayerCars(s);
        });
    }
    return g_result;
}

}  // namespace mivrel
