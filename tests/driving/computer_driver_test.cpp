// The computer driver on real physics: its rules on a floating car whose
// speed a script sets, then whole cars on the test circuit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "content/scenes/testcircuit.h"
#include "driving/CarAIControl.h"
#include "driving_test_support.h"
#include "platform/core/random.h"
#include "platform/vehicle/nav_agent.h"
#include "platform/vehicle/nav_mesh.h"
#include "platform/vehicle/route_follower.h"

namespace mivrel::testing {
namespace {

// Sets a body's velocity at the start of every step (created before the
// car, so it runs before the driver looks).
class HoldVelocity : public Behaviour {
public:
    Rigidbody* body = nullptr;
    Vec3 velocity{};
    void fixedUpdate() override {
        if (body) body->setVelocity(velocity);
    }
};

// A computer car hanging in the air, its speed held by a script.
struct FloatingCar : DrivingFixture {
    HoldVelocity& hold = scene().createObject("hold").addComponent<HoldVelocity>();
    GameObject& target = scene().createObject("target");
    Car car;

    explicit FloatingCar(const std::string& sceneName) : DrivingFixture(sceneName) {
        CarDescription desc;
        desc.name = "autocar1";
        desc.tag = "1";
        desc.computer = true;
        desc.position = {0, 50, 0};
        car = makeCar(scene(), desc);
        car.body->useGravity = false;
        car.follower->setEnabled(false);  // the target stays where the test puts it
        car.ai->m_Target = &target.transform();
        target.transform().setPosition({0, 50, 40});
        hold.body = car.body;
    }
    void speed(float v, float seconds) {
        hold.velocity = {0, 0, v};
        this->seconds(seconds);
    }
    bool agentOn() const { return car.agent->enabled(); }
};

TEST(ComputerDriver, RecoveryCountsSlowTimeAndSwitchesTheAgentOnRaceTracks) {
    FloatingCar f("track1");
    EXPECT_FALSE(f.agentOn());
    f.speed(0, 2.0f);
    EXPECT_NEAR(f.car.ai->navmeshCount(), 2.0f, 1e-3f);
    EXPECT_FALSE(f.agentOn());
    // Fast again: the count is kept, not reset.
    f.speed(5, 1.0f);
    EXPECT_NEAR(f.car.ai->navmeshCount(), 2.0f, 1e-3f);
    // Slow moments add up: the recovery comes when their sum passes 4 s.
    f.speed(1, 1.98f);
    EXPECT_FALSE(f.agentOn());
    f.speed(1, 0.06f);
    EXPECT_TRUE(f.agentOn());
    EXPECT_LT(f.car.ai->navmeshCount(), 0.05f);
    EXPECT_EQ(f.car.agent->destination(), f.target.transform().position());

    // Exactly 3 m/s neither counts nor switches the agent off.
    const float before = f.car.ai->navmeshCount();
    f.speed(3, 1.0f);
    EXPECT_TRUE(f.agentOn());
    EXPECT_FLOAT_EQ(f.car.ai->navmeshCount(), before);
    f.speed(3.01f, 0.02f);
    EXPECT_FALSE(f.agentOn());
}

TEST(ComputerDriver, OutsideRaceTracksTheAgentIsLeftAlone) {
    for (bool startOn : {false, true}) {
        FloatingCar f("testcircuit");
        f.car.agent->setEnabled(startOn);
        f.speed(0, 5.0f);
        EXPECT_EQ(f.agentOn(), startOn);
        f.speed(10, 1.0f);
        EXPECT_EQ(f.agentOn(), startOn);
        // The destination follows the target whenever the agent is on.
        if (startOn) EXPECT_EQ(f.car.agent->destination(), f.target.transform().position());
        else EXPECT_FALSE(f.car.agent->hasDestination());
    }
}

TEST(ComputerDriver, NotDrivingHoldsTheBrakesEveryStep) {
    FloatingCar f("testcircuit");
    f.car.ai->m_Driving = false;
    f.speed(10, 0.5f);
    EXPECT_EQ(f.car.controller->steerInput(), 0);
    EXPECT_EQ(f.car.controller->accelInput(), 0);
    EXPECT_EQ(f.car.controller->footBrakeInput(), 1);
    EXPECT_EQ(f.car.controller->handbrakeInput(), 1);
}

TEST(ComputerDriver, SteersAtItsTargetWithTheSignOfTheWayItRolls) {
    FloatingCar f("testcircuit");
    f.car.ai->m_LateralWanderDistance = 0;
    f.target.transform().setPosition({20, 50, 20});  // 45 degrees to the right
    f.speed(5, 0.1f);
    EXPECT_FLOAT_EQ(f.car.controller->steerInput(), 1.0f);
    f.speed(-5, 0.1f);  // rolling backwards
    EXPECT_FLOAT_EQ(f.car.controller->steerInput(), -1.0f);
    f.target.transform().setPosition({-2, 50, 40});  // a little to the left
    f.speed(5, 0.1f);
    const float angle = std::atan2(-2.0f, 40.0f) * kRad2Deg;
    EXPECT_NEAR(f.car.controller->steerInput(), angle * f.car.ai->m_SteerSensitivity, 0.01f);
}

// A car driven by its navigation agent alone, thrown backwards by a knock,
// steers the other way round, so its nose still swings towards its path
// (rather than its tail swinging off the road).
TEST(NavAgentCar, SteersWithTheSignOfTheWayItRolls) {
    FloatingCar f("flat");
    GameObject& ground = f.scene().createObject("ground");
    ground.transform().setPosition({0, 48.5f, 0});
    ground.addComponent<BoxCollider>().size = {200, 1, 200};
    ASSERT_TRUE(f.scene().module<NavMesh>().build());
    f.car.ai->setEnabled(false);
    f.car.agent->setEnabled(true);
    f.car.agent->setDestination({20, 49, 20});  // 45 degrees to the right
    f.speed(5, 0.1f);
    ASSERT_TRUE(f.car.agent->hasPath());
    EXPECT_GT(f.car.controller->steerInput(), 0.5f);
    f.speed(-5, 0.1f);  // rolling backwards
    EXPECT_LT(f.car.controller->steerInput(), -0.5f);
}

TEST(ComputerDriver, StopsWhenItReachesItsTarget) {
    FloatingCar f("testcircuit");
    f.car.ai->m_StopWhenTargetReached = true;
    f.speed(0, 0.1f);
    EXPECT_TRUE(f.car.ai->m_Driving);
    f.target.transform().setPosition(f.car.root->transform().position() + Vec3{0, 0, 1.5f});
    f.speed(0, 0.04f);
    EXPECT_FALSE(f.car.ai->m_Driving);
}

// ------------------------------------------------------------ on the circuit

struct CircuitFixture : EngineFixture {
    explicit CircuitFixture(TestCircuitOptions o, const std::string& name = "testcircuit") {
        Random::seed(7);
        engine->scenes().registerScene(name, [o](Scene& s) { buildTestCircuit(s, o); });
        engine->scenes().openNow(name);
    }
    Scene& scene() { return engine->scene(); }
    void seconds(float s) { frames(int(s * 50 + 0.5f), Time::kFixedDeltaTime); }
    GameObject& car(const std::string& name) { return *scene().find(name); }
    template <class T>
    T& on(const std::string& name) {
        return *car(name).getComponent<T>();
    }
    // Distance across the track from its centre line.
    static float offCentre(Vec3 p) {
        static const std::vector<Vec3> line = testCircuitCentreLine(1);
        float best = 1e9f;
        for (Vec3 c : line) best = std::min(best, (Vec3{p.x, 0, p.z} - c).length());
        return best;
    }
};

TEST(ComputerDriver, LapsTheTestCircuitWithoutLeavingTheTrack) {
    CircuitFixture f({.playerCar = false, .computerCars = 1});
    GameObject& car = f.car("autocar1");
    auto& route = f.on<RouteFollower>("autocar1");
    const float lap = f.scene().find("circuit")->getComponent<WaypointCircuit>()->length();
    float worst = 0, lowest = 1;
    int seconds = 0;
    while (route.progressDistance() < lap + 30 && seconds < 150) {
        for (int i = 0; i < 10; ++i) {
            f.frames(5, Time::kFixedDeltaTime);
            worst = std::max(worst, CircuitFixture::offCentre(car.transform().position()));
            lowest = std::min(lowest, dot(car.transform().up(), Vec3::up()));
        }
        ++seconds;
    }
    EXPECT_LT(seconds, 150) << "no lap in 150 s";
    // Wall to wall is 16 m: its middle never came within a car's width of a wall.
    EXPECT_LT(worst, kCircuitTrackWidth / 2 - 2.0f);
    EXPECT_GT(lowest, 0.9f);
    EXPECT_EQ(route.laps(), 1);
    EXPECT_FALSE(f.on<NavAgent>("autocar1").enabled());
}

TEST(ComputerDriver, TwoCarsTouchingSwerveApartAndTheOneBehindSlows) {
    CircuitFixture f({.playerCar = false, .computerCars = 2});
    // autocar2 runs into the back of autocar1, which holds its brakes a
    // little ahead and to the right on the straight.
    GameObject& front = f.car("autocar1");
    GameObject& back = f.car("autocar2");
    auto& frontAi = f.on<CarAIControl>("autocar1");
    auto& backAi = f.on<CarAIControl>("autocar2");
    front.transform().setPosition({86.5f, 0.05f, -40});
    back.transform().setPosition({85, 0.05f, -48});
    frontAi.m_Driving = false;
    f.seconds(0.5f);
    back.getComponent<Rigidbody>()->setVelocity({0, 0, 10});

    float touchedAt = -1;
    for (int i = 0; i < 100 && touchedAt < 0; ++i) {
        f.frames(1, Time::kFixedDeltaTime);
        if (backAi.avoidOtherCarTime() > 0) touchedAt = float(gameTime().time);
    }
    ASSERT_GT(touchedAt, 0) << "they never touched";
    EXPECT_NEAR(backAi.avoidOtherCarTime(), touchedAt + 1, 0.03f);
    EXPECT_EQ(backAi.avoidOtherCarSlowdown(), 0.5f);
    EXPECT_EQ(frontAi.avoidOtherCarSlowdown(), 1.0f);
    // Each aims to the side away from the other: the one behind to its left
    // (-x here), the one in front to its right.
    EXPECT_EQ(backAi.avoidPathOffset(), -backAi.m_LateralWanderDistance);
    EXPECT_EQ(frontAi.avoidPathOffset(), frontAi.m_LateralWanderDistance);
    // The one behind gets round on the left.
    f.seconds(4);
    EXPECT_LT(back.transform().position().x, front.transform().position().x - 1.0f);
    EXPECT_GT(back.transform().position().z, front.transform().position().z);
}

TEST(ComputerDriver, PinnedAgainstAWallOnARaceTrackItsAgentFreesIt) {
    CircuitFixture f({.playerCar = false, .computerCars = 1}, "track1");
    GameObject& car = f.car("autocar1");
    auto& ai = f.on<CarAIControl>("autocar1");
    auto& agent = f.on<NavAgent>("autocar1");
    auto& route = f.on<RouteFollower>("autocar1");
    // Nose first in a pocket by the outer wall, turned away from the route:
    // full lock towards the route only presses it into the pocket's side.
    car.transform().setPositionAndRotation({88, 0.05f, 0}, Quat::euler(0, 60, 0));
    auto wall = [&](Vec3 local, Vec3 size) {
        GameObject& w = f.scene().createObject("pocket");
        w.transform().setPositionAndRotation(car.transform().transformPoint(local), car.transform().rotation());
        w.addComponent<BoxCollider>().size = size;
    };
    const CarBodyShape& body = playerCarTuning(1).body;
    wall({0, 0.6f, body.length / 2 + 0.35f}, {body.width + 2, 1.2f, 0.6f});
    wall({-(body.width / 2 + 0.4f), 0.6f, body.length / 4 + 0.2f}, {0.6f, 1.2f, body.length / 2 + 1});
    wall({body.width / 2 + 0.4f, 0.6f, body.length / 4 + 0.2f}, {0.6f, 1.2f, body.length / 2 + 1});
    f.scene().module<NavMesh>().build();
    f.seconds(1);
    EXPECT_LT(car.getComponent<Rigidbody>()->velocity().length(), 0.3f) << "not pinned";

    float switchedOnAt = -1;
    for (int i = 0; i < 10 * 50 && switchedOnAt < 0; ++i) {
        f.frames(1, Time::kFixedDeltaTime);
        if (agent.enabled()) switchedOnAt = float(gameTime().time);
    }
    ASSERT_GT(switchedOnAt, 0) << "the agent never came on";
    EXPECT_GT(switchedOnAt, 4.0f);
    EXPECT_LT(switchedOnAt, 4.5f);
    const float progressThen = route.progressDistance();
    // The agent gets it moving; once above 3 m/s the driver has it back.
    bool offAgain = false;
    for (int i = 0; i < 20 * 50 && !offAgain; ++i) {
        f.frames(1, Time::kFixedDeltaTime);
        offAgain = !agent.enabled();
    }
    EXPECT_TRUE(offAgain);
    f.seconds(20);
    EXPECT_GT(route.progressDistance(), progressThen + 100) << "still stuck";
    EXPECT_LT(CircuitFixture::offCentre(car.transform().position()), kCircuitTrackWidth / 2);
    EXPECT_TRUE(ai.m_Driving);
}

// ---------------------------------------------------------------- determinism

uint64_t hashPoses(Scene& s) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        h = (h ^ b) * 1099511628211ull;
    };
    for (auto& o : s.objects())
        if (o->getComponent<Rigidbody>()) {
            Vec3 p = o->transform().position();
            Quat q = o->transform().rotation();
            for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) add(v);
        }
    return h;
}

uint64_t raceHash() {
    CircuitFixture f({.playerCar = true, .computerCars = 3});
    auto& player = f.on<CarUserControl>("playercar");
    player.up();
    f.seconds(6);
    player.right();
    f.seconds(1.5f);
    player.nothing1();
    player.breakin();
    f.seconds(1);
    player.breakout();
    f.seconds(11.5f);
    return hashPoses(f.scene());
}

TEST(ComputerDriver, TheSameInputsGiveTheSameRaceTwice) {
    const uint64_t first = raceHash();
    const uint64_t second = raceHash();
    EXPECT_EQ(first, second);
}

// The race above, as it came out when the driving was last changed on
// purpose. A change of the cars, the circuit, the drivers or the physics
// changes it; so does a build that computes differently (the Release and
// sanitized builds agree). To take a new race as the reference, run the test
// with MIVREL_UPDATE_GOLDEN=1 and commit the file it writes.
TEST(ComputerDriver, TheRaceIsTheStoredOne) {
    const std::filesystem::path file = testData("golden/computer_race.txt");
    char got[32];
    std::snprintf(got, sizeof got, "%016llx", static_cast<unsigned long long>(raceHash()));
    if (const char* update = std::getenv("MIVREL_UPDATE_GOLDEN"); update && *update) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << got << "\n";
        GTEST_SKIP() << "stored " << got << " in " << file;
    }
    std::ifstream in(file);
    std::string want;
    ASSERT_TRUE(in >> want) << "no stored race in " << file;
    EXPECT_EQ(got, want) << "the race on the test circuit came out differently. If the driving changed on "
                            "purpose, run this test with MIVREL_UPDATE_GOLDEN=1 and commit "
                         << file;
}

}  // namespace
}  // namespace mivrel::testing
