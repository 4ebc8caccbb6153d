#include "racing/gamemanager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "flow/clicksound.h"
#include "garage/applycarlook.h"
#include "platform/scene/engine.h"
#include "platform/storage/settings_store.h"
#include "progress/alldata.h"
#include "progress/saveandload.h"

namespace mivrel {

gamemanager* gamemanager::instace = nullptr;

namespace {

const std::string& activeSceneName() { return Engine::get().scenes().activeSceneName(); }

// Entry i of a scene-set array of objects, or null when i lies outside it.
GameObject* entry(const std::vector<GameObject*>& objects, int64_t i) {
    if (i < 0 || i >= static_cast<int64_t>(objects.size())) return nullptr;
    return objects[static_cast<size_t>(i)];
}

// Activates an opponent and puts it on a starting point; it keeps the
// rotation it has in the scene.
void placeOnGrid(GameObject& car, Vec3 point) {
    car.setActive(true);
    car.transform().setPosition(point);
}

// The race progress of a track: the number of challenges won on it, 0 when
// the record has no entry for the track.
int32_t raceProgressOf(int32_t track) {
    if (!alldata::Instance) return 0;
    const auto& progress = alldata::Instance->raceprogress;
    if (track < 0 || static_cast<size_t>(track) >= progress.size()) return 0;
    return progress[static_cast<size_t>(track)];
}

int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

int gamemanager::playerCarIndex() const {
    int32_t stored = alldata::Instance ? alldata::Instance->activecar : 0;
    // A damaged save can hold any number here; the scene only has cars 0..9.
    if (stored < 0 || stored > 9 || static_cast<size_t>(stored) >= allplayercars.size()) return 0;
    return stored;
}

void gamemanager::awake() {
    SettingsStore& settings = Engine::get().settings();
    singlerace = settings.getInt("racetype", 0) == 0;

    theplayer = entry(allplayercars, playerCarIndex());
    if (theplayer) theplayer->setActive(true);

    if (activeSceneName() == "freeride1" && settings.getFloat("posx", 0) != 0) {
        playerpos = Vec3(settings.getFloat("posx", 0), settings.getFloat("posy", 0), settings.getFloat("posz", 0));
    }
    if (theplayer) theplayer->transform().setPosition(playerpos);
}

void gamemanager::start() {
    instace = this;
    SettingsStore& settings = Engine::get().settings();
    settings.setInt("lastracetrack", raceindex);

    CarLookTables look;
    look.bodies = &allcarsbody;
    look.wheels = {&alltires1, &alltires2, &alltires3, &alltires4};
    look.colours = {&car0colors, &car1colors, &car2colors, &car3colors, &car4colors,
                    &car5colors, nullptr,     &car7colors, &car8colors, nullptr};
    look.tires = &cartires;
    look.styles = &carstyles;
    applycarlook(look, playerCarIndex());

    const std::string& scene = activeSceneName();
    if (scene == "freeride1" || scene == "truckstest" || scene == "parkingtest") return;

    const int32_t p = raceProgressOf(raceindex);
    if (singlerace) {
        // The next challenge not yet won, alone on the first starting point.
        if (GameObject* opponent = entry(allenemys, p)) {
            opponent->setActive(true);
            if (!trackspos.empty()) opponent->transform().setPosition(trackspos[0]);
            settings.setInt("chalangenum", p);
        }
        return;
    }
    // The last challenge won, raced again with up to three before it; the
    // latest on the first starting point.
    settings.setInt("chalangenum", clampToInt32(int64_t(p) - 1));
    for (int k = 0; k < 4; ++k) {
        const int64_t i = int64_t(p) - 1 - k;
        if (i < 0 || i >= static_cast<int64_t>(allenemys.size())) break;
        if (static_cast<size_t>(k) >= trackspos.size()) break;  // a track with fewer starting points
        if (GameObject* opponent = allenemys[static_cast<size_t>(i)])
            placeOnGrid(*opponent, trackspos[static_cast<size_t>(k)]);
    }
}

void gamemanager::onDestroy() {
    // Nothing may reach through the pointer into a scene that is gone; the
    // next driving scene sets it again.
    if (instace == this) instace = nullptr;
}

void gamemanager::reloadscene() {
    playClickSound();
    const std::string scene = activeSceneName();
    if (scene != "freeride1") {
        Engine::get().scenes().loadScene(scene);
        return;
    }
    saveandload::save();
    Engine::get().scenes().loadScene("mainmenu");
}

void gamemanager::goout() {
    playClickSound();
    const std::string scene = activeSceneName();
    if (scene == "freeride1") {
        saveandload::save();
        Engine::get().scenes().loadScene("mainmenu");
    } else if (scene == "stunttest" || scene == "truckstest" || scene == "parkingtest") {
        Engine::get().settings().setString("loadingscene", "freeride1");
        Engine::get().scenes().loadScene("loading");
    } else {
        Engine::get().scenes().loadScene("transitscene");
    }
}

}  // namespace mivrel
