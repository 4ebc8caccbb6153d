// A race scene of a track with the computer at the wheel of every car, the
// player's included, run at the fixed step with nothing drawn.
#pragma once

#include <string>
#include <vector>

#include "content/race_autopilot.h"
#include "content/race_scene.h"
#include "platform/core/random.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/settings_store.h"
#include "progress/alldata.h"
#include "racing/TrackOneRaceManager.h"
#include "test_support.h"

namespace mivrel::testing {

struct RaceField : EngineFixture {
    int track;
    TrackOneRaceManager* race = nullptr;
    TrackLayout layout;
    struct Entry {
        GameObject* car;
        int index;  // by its tag
    };
    std::vector<Entry> cars;

    // `progress` challenges won on the track; a new or the last challenge.
    RaceField(int trackIndex, int progress, bool newChallenge, uint32_t seed = 5) : track(trackIndex) {
        Random::seed(seed);
        SceneManager& sm = engine->scenes();
        sm.registerScene("boot", [](Scene& s) { s.createObject("alldata").addComponent<alldata>(); });
        sm.openNow("boot");
        alldata::Instance->raceprogress[size_t(track)] = progress;
        engine->settings().setInt("racetype", newChallenge ? 0 : 1);
        const std::string name = "track" + std::to_string(track + 1);
        sm.registerScene(name, [this](Scene& s) {
            buildRaceScene(s, trackPlan(track), track);
            putComputerAtWheelOfPlayerCars(s);
        });
        sm.openNow(name);
        layout = layOutTrack(trackPlan(track));
        race = engine->scene().findObjectOfType<TrackOneRaceManager>();
        step();  // the set-up places the opponents before the first frame
        for (auto& o : engine->scene().objects()) {
            if (!o->activeInHierarchy() || o->transform().parent() || !o->getComponent<Rigidbody>()) continue;
            const std::string& n = o->name();
            if (n.rfind("playercar", 0) == 0) cars.push_back({o.get(), 0});
            if (n.rfind("autocar", 0) == 0) cars.push_back({o.get(), std::stoi(o->tag())});
        }
    }
    void step(int n = 1) { frames(n, Time::kFixedDeltaTime); }
};

}  // namespace mivrel::testing
