/*
 * Puts a race scene together in the order its pointers need. The track comes early, since its
 * layout gives the grid places and its circuit is what the opponents and the standings are given;
 * then the cars, the set-up that takes them, the rules with their gates, the camera and last the
 * two HUDs, whose parts are stored in the rules. The cars start held: player control is disabled
 * and the opponents are inactive. The plan must not be drawnOnly, as buildTrack then lays no
 * circuit.
 */
#include "content/race_scene.h"

#include <string>

#include "content/car_tuning.h"
#include "content/cars.h"
#include "content/driving_hud.h"
#include "content/driving_scene_kit.h"
#include "content/models/car_models.h"
#include "content/models/world_models.h"
#include "content/race_hud.h"
#include "content/race_tables.h"
#include "content/sounds/sounds.h"
#include "driving/CarAIControl.h"
#include "driving/CarUserControl.h"
#include "driving/SmoothLookAtMain.h"
#include "platform/audio/audio_source.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/route_follower.h"
#include "racing/checpoints.h"
#include "racing/gamemanager.h"
#include "racing/racestandings.h"
#include "racing/TrackOneRaceManager.h"

namespace mivrel {

namespace {

GameObject& carModel(Scene& sc, int index, Transform* parent) { return makeCarModel(sc, index, parent); }

// A gate: a trigger across the road and its run-off, a child of the rules.
void makeRaceGate(Scene& s, TrackOneRaceManager& race, const TrackLayout& L, float d, const std::string& name) {
    GameObject& g = s.createObject(name, &race.transform());
    const TrackSample& t = L.at(d);
    // The slope is taken out of the direction, so the gate stands upright on a climbing road too.
    const Vec3 flatForward = Vec3{t.forward.x, 0, t.forward.z}.normalized();
    g.transform().setPositionAndRotation(L.point(d, 0) + Vec3{0, 2.5f, 0}, Quat::lookRotation(flatForward, Vec3::up()));
    auto& box = g.addComponent<BoxCollider>();
    box.isTrigger = true;
    // One metre wider than the clear width on either side: a halfClear of 10 gives 22. Centred 2.5
    // up and 6 tall, it reaches from 0.5 below the road's middle to 5.5 above.
    box.size = {2 * L.halfClear + 2, 6, 3};
    g.addComponent<checpoints>();
}

// Opponent `k` of the track: challenge k's car with its driver's skill.
Car makeOpponent(Scene& s, int raceindex, int k, WaypointCircuit* circuit, Vec3 at, float yawDeg) {
    const OpponentSkill& skill = opponentSkill(raceindex, k);
    CarDescription desc;
    desc.carIndex = skill.carIndex;
    // Names and tags count from 1, challenges from 0: k = 0 is "autocar1" with tag "1".
    desc.name = "autocar" + std::to_string(k + 1);
    desc.tag = std::to_string(k + 1);
    desc.computer = true;
    desc.circuit = circuit;
    desc.position = at;
    desc.yaw = yawDeg;
    desc.model = carModel;
    Car car = makeCar(s, desc);
    // Set after makeCar, as it needs the finished controller. The share applies to the player's
    // figure for the same car: 50 at a share of 0.80 gives 40.
    car.controller->tuning.topSpeed = playerCarTuning(skill.carIndex).drive.topSpeed * skill.topSpeedShare;
    CarAIControl& ai = *car.ai;
    ai.m_CautiousSpeedFactor = skill.cautiousSpeedFactor;
    ai.m_CautiousMaxAngle = skill.cautiousMaxAngle;
    ai.m_SteerSensitivity = skill.steerSensitivity;
    ai.m_LateralWanderDistance = skill.lateralWander;
    ai.m_AccelWanderAmount = skill.accelWander;
    // Held on the grid until the rules release the field.
    ai.setEnabled(false);
    car.follower->setEnabled(false);
    car.root->setActive(false);
    return car;
}

}  // namespace

int opponentGridSlot(int k) { return k + 1; }

// Track 0 has no case of its own: it shares the default with numbers out of range.
TrackPlan trackPlan(int raceindex) {
    switch (raceindex) {
        case 1: return track2Plan();
        case 2: return track3Plan();
        case 3: return track4Plan();
        default: return track1Plan();
    }
}

TrackBuilt buildRaceScene(Scene& s, const TrackPlan& plan, int raceindex) {
    Environment* env = nullptr;
    GameObject& sun = makeSkyAndSun(s, &env);
    if (plan.scenery == TrackScenery::Desert) {
        env->fogColor = {0.88f, 0.82f, 0.70f, 1};
        env->ambient = {0.58f, 0.54f, 0.48f, 1};
    }
    TrackBuilt track = buildTrack(s, plan);
    // Refers into the local `track`, so nothing that outlives this function may hold on to it.
    const TrackLayout& L = track.layout;
    makeSoundObject(s, true);

    const float gridYaw = trackGridYaw(L);
    const Vec3 playerStart = trackGridSlot(L, kPlayerGridSlot);

    // The ten player cars, inactive: the set-up brings in the active one.
    Car cars[kPlayerCarCount];
    makePlayerCars(s, playerStart, gridYaw, cars, [](Car& car) {
        car.user->setEnabled(false);  // the rules hand the car over after the countdown
    });

    gamemanager& gm = makeDrivingSetup(s, cars, playerStart + Vec3{0, 0.05f, 0}, raceindex);
    for (int k = 0; k < kChallengesPerTrack; ++k) {
        // Four starting places serve six opponents: k = 3, 4 and 5 are all put on slot 4. They can
        // overlap there because makeOpponent leaves them inactive.
        const int slot = opponentGridSlot(std::min(k, 3));
        gm.allenemys.push_back(makeOpponent(s, raceindex, k, track.circuit, trackGridSlot(L, slot), gridYaw).root);
    }
    for (int k = 0; k < 4; ++k) gm.trackspos.push_back(trackGridSlot(L, opponentGridSlot(k)) + Vec3{0, 0.05f, 0});

    // The rules and their gates; the countdown sounds from the start.
    GameObject& rules = s.createObject("racemanager");
    auto& countdown = rules.addComponent<AudioSource>();
    countdown.clip = sounds::raceCountdown();
    countdown.playOnAwake = true;
    // Made before the gates, which become children of this object.
    auto& race = rules.addComponent<TrackOneRaceManager>();
    makeRaceGate(s, race, L, L.length * kCheckpoint1At, "checkpoint1");
    makeRaceGate(s, race, L, L.length * kCheckpoint2At, "checkpoint2");
    makeRaceGate(s, race, L, 0, "endpoint");
    auto& standings = rules.addComponent<RaceStandings>();
    standings.race = &race;
    standings.circuit = track.circuit;

    SmoothLookAtMain& chase = *makeChaseCamera(s, gm, sun, playerStart, 900).chase;

    DrivingHud hud = makeDrivingHud(s, drivingHudActions(chase, gm));
    race.reloadbutton = hud.reload;
    race.gooutbutton = hud.leave;
    hud.leave->setActive(false);  // offered once the race is over
    makeRaceHud(s, race, standings);
    return track;
}

}  // namespace mivrel
