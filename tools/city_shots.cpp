// Pictures of the city's missions under way, for looking at them: the
// city with its traffic, a chase with the minimap's escape ring, a zone's
// button, the speed test's message and a taxi ride with its destination
// and clock. Each state is reached through the operations the on-screen
// buttons call. A developer's tool, not built by default:
//
//   cmake --build BUILD --target mivrel_city_shots
//   xvfb-run -s "-screen 0 1280x720x24" BUILD/mivrel_city_shots OUTDIR en|ar
//
// writes OUTDIR/city_<state>_<lang>.png.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "content/city_missions.h"
#include "content/game_content.h"
#include "content/scenes/freeride1.h"
#include "driving/SmoothLookAtMain.h"
#include "missions/freeridemanager.h"
#include "missions/speedtest.h"
#include "missions/taximissions.h"
#include "platform/app/window_app.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/services/system_language.h"
#include "racing/gamemanager.h"

using namespace mivrel;

namespace {

struct Shots {
    Engine& engine;
    WindowApp& app;
    std::filesystem::path dir;
    std::string lang;
    int failed = 0;

    void frames(int n) {
        for (int i = 0; i < n; ++i) app.frame(engine, 1.0f / 60);
    }
    void shot(const std::string& name) {
        const std::string path = (dir / ("city_" + name + "_" + lang + ".png")).string();
        app.frame(engine, 1.0f / 60, path);
        if (!app.screenshotWritten()) ++failed;
        std::printf("%s\n", path.c_str());
    }
    void openCity() {
        engine.scenes().openNow("freeride1");
        frames(20);  // the camera takes up the car
    }
    GameObject* car() { return gamemanager::instace ? gamemanager::instace->theplayer : nullptr; }
    SmoothLookAtMain* chase() {
        GameObject* cam = engine.scene().findWithTag("MainCamera");
        return cam ? cam->getComponent<SmoothLookAtMain>() : nullptr;
    }
    void place(Vec3 at, Vec3 dir) {
        GameObject* c = car();
        if (!c) return;
        c->transform().setPositionAndRotation(at + Vec3{0, 0.05f, 0}, Quat::lookRotation(dir));
        if (auto* rb = c->getComponent<Rigidbody>()) {
            rb->setVelocity({});
            rb->setAngularVelocity({});
        }
    }
    // The pedal held for `seconds`.
    void drive(float seconds) {
        if (SmoothLookAtMain* c = chase()) c->up();
        frames(int(seconds * 60));
        if (SmoothLookAtMain* c = chase()) c->nothing2();
    }
    template <class Script>
    Script* find(const char* name) {
        GameObject* g = engine.scene().find(name);
        return g ? g->getComponent<Script>() : nullptr;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[2]) != "en" && std::string(argv[2]) != "ar")) {
        std::fprintf(stderr, "usage: %s OUTDIR en|ar\n", argv[0]);
        return 2;
    }
    std::random_device rd;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("mivrel-city-shots-" + std::to_string(rd()));
    std::filesystem::create_directories(argv[1]);
    int status = 0;
    {
        Engine engine(root / "files");
        registerGameScenes(engine.scenes());
        setSystemLanguageOverride(argv[2]);
        std::string why;
        std::unique_ptr<WindowApp> app = WindowApp::open("Mivrel", 1280, 720, &why);
        if (!app) {
            std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
            return 1;
        }
        engine.scenes().openNow(kStartupScene);
        Shots s{engine, *app, argv[1], argv[2]};
        for (int i = 0; i < 60 && engine.scenes().activeSceneName() != "mainmenu"; ++i) s.frames(1);
        const CityPlan plan = freeride1Plan();
        const CityMissionPlaces at = cityMissionPlaces(plan);

        // Behind a car of the traffic, down its street.
        s.openCity();
        s.frames(120);
        if (GameObject* ahead = engine.scene().find("traffic0")) {
            const Vec3 f = ahead->transform().forward();
            s.place(ahead->transform().position() - f * 30, f);
        }
        s.drive(2.5f);
        s.shot("traffic");

        // A chase: the police marker and its escape ring on the minimap,
        // the police car a block behind.
        if (freeridemanager* rides = freeridemanager::find()) rides->callpolice();
        if (GameObject* police = engine.scene().findWithTag("police1")) {
            const Vec3 f = police->transform().forward();
            s.place(police->transform().position() + f * 70, f);
        }
        s.drive(2);
        s.shot("chase");

        // In the race-tracks zone: its button instead of ride-for-cash.
        s.openCity();
        s.place(at.raceZone - Vec3{0, 0, 4} + Vec3{2.5f, 0, 0}, {0, 0, 1});
        s.frames(40);
        s.shot("zone");

        // The speed test started from its zone: the message.
        s.openCity();
        s.place(at.speedZone + Vec3{0, 0, -2.5f}, {-1, 0, 0});
        s.frames(40);
        if (auto* test = s.find<speedtest>("speedtestzone")) test->speedtestclick();
        s.drive(1.5f);
        s.shot("speedtest");

        // A taxi taken at the starter that is on: the message, the clock
        // and the flag on the minimap; then near the destination, its beam.
        s.openCity();
        if (auto* taxi = s.find<taximissions>("taximissions")) {
            for (GameObject* starter : taxi->taxistarters)
                if (starter->activeSelf()) s.place(starter->transform().position(), {0, 0, 1});
            s.frames(30);
            taxi->taketaxi();
            s.frames(20);
            s.shot("taxi");
            s.place(taxi->rideDestination() - Vec3{0, 0, 60}, {0, 0, 1});
            s.drive(1.5f);
            s.frames(20);
            s.shot("taxi_destination");
        }
        // The big truck parked on the harbour quay, the camera passing by it.
        s.openCity();
        s.place(at.harbourTruck + Vec3{-5, 0, -30}, {0, 0, 1});
        s.drive(2);
        s.shot("harbourtruck");

        status = s.failed ? 1 : 0;
        engine.scenes().unloadAll();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return status;
}
