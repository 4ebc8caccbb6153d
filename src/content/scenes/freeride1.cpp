// The city "freeride1": a grid of streets and blocks to drive around, the
// ten player cars waiting inactive at the start point, the chase camera with
// the driving HUD on it, the sky and the sun, and the sound object.
#include <string>

#include "content/cars.h"
#include "content/city.h"
#include "content/city_minimap.h"
#include "content/city_missions.h"
#include "content/city_traffic.h"
#include "content/driving_hud.h"
#include "content/driving_scene_kit.h"
#include "content/hud_speedometer.h"
#include "content/models/world_models.h"
#include "content/scenes/freeride1.h"
#include "content/scenes/scenes.h"
#include "content/sounds/sounds.h"
#include "driving/hiteffect.h"
#include "driving/SmoothLookAtMain.h"
#include "missions/freeridemanager.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"
#include "platform/storage/file_util.h"
#include "platform/ui/ui_components.h"
#include "platform/vehicle/nav_mesh.h"
#include "racing/gamemanager.h"

namespace mivrel {

Vec3 freeride1StartPoint() {
    // In the right-hand lane of the street west of the city's middle,
    // heading north (+z) towards the central avenue.
    const CityPlan plan = freeride1Plan();
    return plan.laneAlongZ(plan.blocksX / 2 - 1, plan.blocksZ / 2 - 1, 25) + Vec3{0, 0.05f, 0};
}

std::filesystem::path freeride1NavMeshFile() {
    const std::filesystem::path dir = programDirectory();
    const std::filesystem::path beside = dir / kFreeride1NavMeshName;
    const std::filesystem::path installed = dir.parent_path() / "share" / "mivrel" / kFreeride1NavMeshName;
    std::error_code ec;
    return !std::filesystem::exists(beside, ec) && std::filesystem::exists(installed, ec) ? installed : beside;
}

CityPlan freeride1Plan() {
    // 9 x 9 blocks of 100 m: 1.04 km of streets, 1.22 km wall to wall.
    CityPlan p;
    p.blocksX = p.blocksZ = 9;
    p.block = 100;
    p.street = 14;
    p.corner = {-520, 0, -520};
    p.margin = 90;
    p.downtownLo = 3;
    p.downtownHi = 5;
    p.harbour = true;
    p.parks = {{4, 4}, {1, 2}, {6, 6}, {2, 7}, {7, 1}, {0, 5}};
    p.sands = {{0, 0}, {1, 7}, {0, 8}, {6, 0}, {7, 8}, {2, 4}};
    return p;
}

void buildFreeride1(Scene& s) {
    Environment* env = nullptr;
    GameObject& sun = makeSkyAndSun(s, &env);
    // A haze that closes in sooner than on the open tracks: the city goes
    // on for a kilometre, and what is past the haze is not drawn.
    env->fogStart = 110;
    env->fogEnd = 400;
    const CityPlan plan = freeride1Plan();
    const CityBuilt built = buildCity(s, plan);
    // Cars drive up kerbs, but the computer's paths keep to the streets.
    NavMeshSettings& nav = s.module<NavMesh>().settings;
    nav.maxDriveHeight = 0.05f;  // the streets; not the pavements and sand lots up their kerbs
    nav.cellHeight = 0.05f;      // fine enough that a kerb is a step, not merged into the road
    nav.agentMaxClimb = 0.1f;
    nav.agentRadius = 2.5f;  // room for a turning car to swing without cutting over the kerb
    // Baked when the game is built and loaded whole; failing that (no file,
    // or one for another layout) made while the city runs, downtown first,
    // all of it within the first second. The streets only, not the open
    // ground round them.
    nav.bakedFile = freeride1NavMeshFile().string();
    nav.background = true;
    nav.backgroundSeconds = 0.9f;
    nav.firstAround = plan.center();
    nav.areaMin = {plan.corner.x - 10, plan.corner.z - 10};
    nav.areaMax = {plan.corner.x + plan.spanX() + 10, plan.corner.z + plan.spanZ() + 10};
    makeSandVolumes(s, plan, built);
    const CityTraffic traffic = makeCityTraffic(s, plan);
    makeSoundObject(s, true);

    // The ten player cars, every one a full drivable car with its model,
    // all inactive: the set-up brings in the active one.
    const Vec3 start = freeride1StartPoint();
    Car cars[kPlayerCarCount];
    makePlayerCars(s, start - Vec3{0, 0.05f, 0}, 0, cars, [&s](Car& car) {
        // Sparks and crash sounds.
        GameObject& sparks = makeCrashSparks(s);
        car.root->addComponent<hiteffect>().hitefect = &sparks;
    });

    gamemanager& gm = makeDrivingSetup(s, cars, start);

    // The chase camera: behind and above the car, the HUD's controls pass
    // through it to the car it follows.
    const ChaseCamera view = makeChaseCamera(s, gm, sun, start, 420, 7, 3.2f, [](GameObject& cam) {
        // A box round the camera, switched off where big trucks stand.
        auto& camBox = cam.addComponent<BoxCollider>();
        camBox.isTrigger = true;
        camBox.size = {0.6f, 0.6f, 0.6f};
    });
    GameObject& cam = *view.object;
    SmoothLookAtMain& chase = *view.chase;
    view.camera->cullingMask = ~kMapLayerBit;  // the map's markers are for the minimap
    cam.transform().lookAt(start);

    const DrivingHud hud = makeDrivingHud(s, drivingHudActions(chase, gm));
    makeCityMinimap(s, plan, start);
    CityMissionHud missions = makeCityMissionHud(s);
    makeMinimapFrame(s, &missions.canvas->transform());
    // The speed test drives the city's speedometer.
    hud.speedometer->setEnabled(false);
    makeCityZones(s, plan, missions, hud.speedText);

    // The free-ride missions live on the camera.
    auto& rides = cam.addComponent<freeridemanager>();
    rides.policealarmpanel = missions.policealarmpanel;
    rides.startridebutton = missions.rideforcashbutton;
    rides.countdowntext = missions.countdowntext;
    rides.infopanel = missions.infopanel;
    rides.infotext = missions.infotext;
    rides.policewaypointhome = traffic.patrolStart;
    freeridemanager* r = &rides;
    missions.rideforcashbutton->getComponent<Button>()->onClick = [r] { r->rideforcash(); };
    missions.cancelbutton->getComponent<Button>()->onClick = [r] { r->cancelpolice(1); };
}

}  // namespace mivrel
