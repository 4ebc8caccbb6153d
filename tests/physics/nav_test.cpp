// The navigation mesh and the agent on plain objects; route following.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "physics_test_support.h"
#include "platform/scene/engine.h"
#include "platform/vehicle/nav_agent.h"
#include "platform/vehicle/nav_mesh.h"
#include "platform/vehicle/route_follower.h"

namespace mivrel::testing {
namespace {

// A 60 x 60 m yard with a wall across its middle, open at both ends... but
// one: a gap at x > 20 only.
struct YardFixture : PhysicsFixture {
    YardFixture() {
        box("floor", {0, -0.5f, 0}, {60, 1, 60});
        box("wall", {-5, 1, 0}, {50, 2, 1});  // from x = -30 to 20
    }
    NavMesh& mesh() { return scene().module<NavMesh>(); }
    // Whether the segment a-b crosses the wall's line (z = 0) left of its end.
    static bool crossesWall(Vec3 a, Vec3 b) {
        if ((a.z > 0) == (b.z > 0)) return false;
        float t = a.z / (a.z - b.z);
        float x = a.x + (b.x - a.x) * t;
        return x < 20.5f;
    }
};

TEST(NavMesh, PathsGoRoundWalls) {
    YardFixture f;
    ASSERT_TRUE(f.mesh().build());
    EXPECT_GT(f.mesh().polygonCount(), 0);
    std::vector<Vec3> path;
    ASSERT_TRUE(f.mesh().findPath({-20, 0, -10}, {-20, 0, 10}, path));
    ASSERT_GE(path.size(), 3u);
    EXPECT_LT(distance(path.front(), {-20, 0, -10}), 0.6f);
    EXPECT_LT(distance(path.back(), {-20, 0, 10}), 0.6f);
    for (size_t i = 1; i < path.size(); ++i) EXPECT_FALSE(YardFixture::crossesWall(path[i - 1], path[i]));
    // Round the wall's end, kept clear of it by a car's radius.
    bool rounds = false;
    for (Vec3 p : path) rounds |= p.x > 20.5f + 0.5f;
    EXPECT_TRUE(rounds);
}

TEST(NavMesh, AnUnreachablePlaceGivesThePathToTheNearestReachablePoint) {
    YardFixture f;
    // A walled pen in the corner.
    f.box("pen1", {20, 1, 20}, {12, 2, 1});
    f.box("pen2", {20, 1, 28}, {12, 2, 1});
    f.box("pen3", {14, 1, 24}, {1, 2, 9});
    f.box("pen4", {26, 1, 24}, {1, 2, 9});
    ASSERT_TRUE(f.mesh().build());
    std::vector<Vec3> path;
    ASSERT_TRUE(f.mesh().findPath({-20, 0, 10}, {20, 0, 24}, path));
    EXPECT_GT(distance(path.back(), {20, 0, 24}), 3.0f);
    EXPECT_LT(distance(path.back(), {20, 0, 24}), 9.0f);
}

// A scene loaded in the background has its mesh built on the loading
// worker from its builder's colliders: ready when its scripts wake, and the
// main thread's first frame of the scene does not pay for it.
TEST(NavMesh, ABackgroundLoadBuildsTheMeshBeforeTheScriptsWake) {
    struct Looker : Behaviour {
        bool sawMesh = false;
        void awake() override {
            const NavMesh* m = gameObject().scene().findModule<NavMesh>();
            sawMesh = m && m->built() && !m->empty();
        }
    };
    EngineFixture f;
    Looker* looker = nullptr;
    f.engine->scenes().registerScene("yard", [&looker](Scene& s) {
        s.createObject("floor").addComponent<BoxCollider>().size = {60, 1, 60};
        s.module<NavMesh>();
        looker = &s.createObject("looker").addComponent<Looker>();
    });
    f.engine->scenes().registerScene("empty", [](Scene&) {});
    f.engine->scenes().openNow("empty");
    ASSERT_TRUE(f.engine->scenes().loadSceneAsync("yard"));
    f.frames(1);
    ASSERT_EQ(f.engine->scenes().activeSceneName(), "yard");
    EXPECT_TRUE(looker->sawMesh);
}

TEST(NavMesh, NothingToDriveOn) {
    PhysicsFixture f;
    NavMesh& mesh = f.scene().module<NavMesh>();
    EXPECT_FALSE(mesh.build());
    EXPECT_TRUE(mesh.empty());
    std::vector<Vec3> path;
    EXPECT_FALSE(mesh.findPath({0, 0, 0}, {10, 0, 0}, path));
    Vec3 on;
    EXPECT_FALSE(mesh.nearestPoint({0, 0, 0}, on));
}

TEST(NavMesh, BuiltBeforeTheFirstStepFromWhatIsThereThen) {
    YardFixture f;
    f.scene().createObject("agent").addComponent<NavAgent>();
    EXPECT_FALSE(f.mesh().built());
    f.steps(1);
    EXPECT_TRUE(f.mesh().built());
    EXPECT_FALSE(f.mesh().empty());
}

// Made in the background, the mesh comes in over its schedule of physics
// steps, the tiles nearest `firstAround` first, and ends as the same mesh
// a build at once makes.
TEST(NavMesh, ABackgroundBuildComesInOnItsScheduleAndMatchesABuildAtOnce) {
    int onceTiles = 0, oncePolygons = 0;
    {
        YardFixture once;
        once.mesh().settings.tileCells = 32;
        ASSERT_TRUE(once.mesh().build());
        onceTiles = once.mesh().tileCount();
        oncePolygons = once.mesh().polygonCount();
    }

    YardFixture f;
    NavMeshSettings& s = f.mesh().settings;
    s.tileCells = 32;
    s.background = true;
    s.backgroundSeconds = 1;
    s.firstAround = {-25, 0, -25};
    ASSERT_TRUE(f.mesh().startBackgroundBuild());
    EXPECT_FALSE(f.mesh().built());
    f.steps(2);
    EXPECT_TRUE(f.mesh().built());
    EXPECT_FALSE(f.mesh().complete());
    Vec3 on;
    EXPECT_TRUE(f.mesh().nearestPoint({-25, 0, -25}, on)) << "the corner asked for first is not in";
    EXPECT_FALSE(f.mesh().nearestPoint({25, 0, 25}, on, 1)) << "the far corner came first";
    f.steps(49);
    EXPECT_TRUE(f.mesh().complete());
    EXPECT_EQ(f.mesh().tileCount(), onceTiles);
    EXPECT_EQ(f.mesh().polygonCount(), oncePolygons);
}

// A mesh baked to a file and loaded back is the mesh a build makes, path
// for path; a scene with the file set loads it when it is built.
TEST(NavMesh, ABakedMeshLoadsBackAsTheSameMesh) {
    TempDir dir;
    const std::string file = (dir.path() / "yard.navmesh").string();
    std::vector<Vec3> bakedPath;
    int tiles = 0, polygons = 0;
    uint64_t fingerprint = 0;
    {
        YardFixture f;
        f.mesh().settings.tileCells = 32;
        ASSERT_TRUE(f.mesh().bake(file));
        EXPECT_FALSE(f.mesh().fromBakedFile());
        tiles = f.mesh().tileCount();
        polygons = f.mesh().polygonCount();
        fingerprint = f.mesh().fingerprint();
        ASSERT_TRUE(f.mesh().findPath({-20, 0, -10}, {-20, 0, 10}, bakedPath));
    }
    YardFixture f;
    NavMeshSettings& s = f.mesh().settings;
    s.tileCells = 32;
    s.background = true;  // not needed: the baked mesh comes whole
    s.bakedFile = file;
    f.mesh().sceneBuilt();
    EXPECT_TRUE(f.mesh().fromBakedFile());
    EXPECT_TRUE(f.mesh().complete());
    EXPECT_EQ(f.mesh().fingerprint(), fingerprint);
    EXPECT_EQ(f.mesh().tileCount(), tiles);
    EXPECT_EQ(f.mesh().polygonCount(), polygons);
    std::vector<Vec3> path;
    ASSERT_TRUE(f.mesh().findPath({-20, 0, -10}, {-20, 0, 10}, path));
    ASSERT_EQ(path.size(), bakedPath.size());
    for (size_t i = 0; i < path.size(); ++i) EXPECT_EQ(path[i], bakedPath[i]) << i;
}

// A baked file that does not fit is passed over, and the mesh is made from
// the scene as if there were none: missing, damaged, cut short, baked from
// other geometry or with other settings.
TEST(NavMesh, ABakedFileThatDoesNotFitIsPassedOver) {
    TempDir dir;
    const std::string good = (dir.path() / "yard.navmesh").string();
    {
        YardFixture f;
        f.mesh().settings.tileCells = 32;
        ASSERT_TRUE(f.mesh().bake(good));
    }
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 100u);
    auto write = [&](const std::string& name, const std::string& content) {
        const std::string p = (dir.path() / name).string();
        std::ofstream(p, std::ios::binary) << content;
        return p;
    };
    std::string flipped = bytes;
    flipped[bytes.size() / 2] = char(flipped[bytes.size() / 2] ^ 0x40);
    struct Case {
        const char* name;
        std::string file;
        std::function<void(YardFixture&)> change;
    };
    const Case cases[] = {
        {"missing", (dir.path() / "none.navmesh").string(), {}},
        {"empty", write("empty.navmesh", ""), {}},
        {"a byte changed", write("flipped.navmesh", flipped), {}},
        {"cut short", write("short.navmesh", bytes.substr(0, bytes.size() - 20)), {}},
        {"another layout", good,
         [](YardFixture& f) {
             f.box("post", {10, 1, -20}, {3, 2, 3});
         }},
        {"other settings", good, [](YardFixture& f) { f.mesh().settings.agentRadius = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int tiles = 0, polygons = 0;
        {
            YardFixture once;
            once.mesh().settings.tileCells = 32;
            if (c.change) c.change(once);
            ASSERT_TRUE(once.mesh().build());
            tiles = once.mesh().tileCount();
            polygons = once.mesh().polygonCount();
        }
        YardFixture f;
        f.mesh().settings.tileCells = 32;
        if (c.change) c.change(f);
        EXPECT_FALSE(f.mesh().loadBaked(c.file));
        EXPECT_FALSE(f.mesh().built());
        f.mesh().settings.bakedFile = c.file;
        f.mesh().sceneBuilt();
        EXPECT_FALSE(f.mesh().fromBakedFile());
        EXPECT_TRUE(f.mesh().complete());
        EXPECT_EQ(f.mesh().tileCount(), tiles);
        EXPECT_EQ(f.mesh().polygonCount(), polygons);
    }
}

// Surfaces above the drive height (a pavement up its kerb) are left out.
TEST(NavMesh, SurfacesAboveTheDriveHeightAreLeftOut) {
    YardFixture f;
    f.box("pavement", {-15, 0.075f, -15}, {20, 0.15f, 20});
    NavMeshSettings& s = f.mesh().settings;
    s.cellHeight = 0.05f;
    s.agentMaxClimb = 0.1f;
    s.maxDriveHeight = 0.05f;
    ASSERT_TRUE(f.mesh().build());
    Vec3 on;
    EXPECT_FALSE(f.mesh().nearestPoint({-15, 0.15f, -15}, on, 1)) << "the pavement is on the mesh";
    EXPECT_TRUE(f.mesh().nearestPoint({15, 0, -15}, on, 1));
}

TEST(NavAgent, TakesAnObjectToItsDestinationOnlyWhileSwitchedOn) {
    YardFixture f;
    GameObject& walker = f.scene().createObject("walker");
    walker.transform().setPosition({-20, 0, -10});
    NavAgent& agent = walker.addComponent<NavAgent>();
    agent.speed = 5;
    agent.stoppingDistance = 1;
    f.steps(1);
    agent.setDestination({-20, 0, 10});
    agent.setEnabled(false);
    f.steps(50);
    EXPECT_EQ(walker.transform().position(), Vec3(-20, 0, -10));
    agent.setEnabled(true);
    bool crossed = false;
    Vec3 last = walker.transform().position();
    for (int i = 0; i < 30 * 50; ++i) {
        f.steps(1);
        Vec3 now = walker.transform().position();
        crossed |= YardFixture::crossesWall(last, now);
        last = now;
    }
    EXPECT_FALSE(crossed);
    EXPECT_LT(distance(walker.transform().position(), {-20, 0, 10}), 1.5f);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_LE(agent.remainingDistance(), 1.5f);
}

TEST(NavAgent, ANewDestinationIsTakenUpAtOnce) {
    YardFixture f;
    GameObject& walker = f.scene().createObject("walker");
    walker.transform().setPosition({-20, 0, 10});
    NavAgent& agent = walker.addComponent<NavAgent>();
    agent.speed = 5;
    agent.setDestination({-20, 0, 20});
    f.seconds(1);
    agent.setDestination({-25, 0, 10});
    f.steps(2);
    ASSERT_TRUE(agent.hasPath());
    EXPECT_LT(distance(agent.pathCorners().back(), {-25, 0, 10}), 0.6f);
}

// --------------------------------------------------------------- the route

struct SquareRoute : PhysicsFixture {
    WaypointCircuit& circuit = scene().createObject("route").addComponent<WaypointCircuit>();
    SquareRoute(bool smooth = false) {
        circuit.smoothRoute = smooth;
        for (Vec3 p : {Vec3{0, 0, 0}, Vec3{0, 0, 100}, Vec3{100, 0, 100}, Vec3{100, 0, 0}}) {
            GameObject& w = scene().createObject("wp", &circuit.transform());
            w.transform().setPosition(p);
            circuit.waypoints.push_back(&w.transform());
        }
    }
};

TEST(WaypointCircuit, PointsAlongAClosedRoute) {
    {  // one engine at a time: the plain route goes before the smooth one
        SquareRoute r;
        EXPECT_FLOAT_EQ(r.circuit.length(), 400);
        struct Case {
            float d;
            Vec3 at, dir;
        };
        const Case cases[] = {
            {50, {0, 0, 50}, {0, 0, 1}},   {150, {50, 0, 100}, {1, 0, 0}},
            {350, {50, 0, 0}, {-1, 0, 0}}, {450, {0, 0, 50}, {0, 0, 1}},  // round again
            {-50, {50, 0, 0}, {-1, 0, 0}},
        };
        for (const Case& c : cases) {
            auto p = r.circuit.routePoint(c.d);
            EXPECT_LT(distance(p.position, c.at), 1e-3f) << c.d;
            EXPECT_LT(distance(p.direction, c.dir), 1e-3f) << c.d;
        }
        EXPECT_NEAR(r.circuit.nearestDistance({103, 0, 40}), 200 + 60, 1e-3f);
    }
    // A smooth route passes through every waypoint too.
    SquareRoute smooth(true);
    EXPECT_LT(distance(smooth.circuit.routePoint(100).position, {0, 0, 100}), 1e-3f);
    EXPECT_GT(distance(smooth.circuit.routePoint(150).position, {50, 0, 100}), 1.0f);
}

TEST(RouteFollower, KeepsTheTargetAheadOfItsCarWhileSwitchedOn) {
    SquareRoute r;
    GameObject& car = r.scene().createObject("car");
    car.transform().setPosition({1, 0, 20});
    GameObject& target = r.scene().createObject("target");
    RouteFollower& f = car.addComponent<RouteFollower>();
    f.circuit = &r.circuit;
    f.target = &target.transform();
    f.lookAheadForTargetOffset = 10;
    f.lookAheadForSpeedOffset = 15;
    r.steps(1);
    EXPECT_LT(distance(target.transform().position(), {0, 0, 30}), 1e-3f);
    EXPECT_LT(distance(target.transform().forward(), {0, 0, 1}), 1e-3f);
    // Near the corner the target is round it and faces along the next leg.
    car.transform().setPosition({0, 0, 95});
    r.steps(1);
    EXPECT_LT(distance(target.transform().position(), {5, 0, 100}), 1e-3f);
    EXPECT_LT(distance(target.transform().forward(), {1, 0, 0}), 1e-3f);
    // Switched off, the target stays put.
    f.setEnabled(false);
    car.transform().setPosition({100, 0, 60});
    r.steps(5);
    EXPECT_LT(distance(target.transform().position(), {5, 0, 100}), 1e-3f);
    // Back on, it finds the car again, further round.
    f.setEnabled(true);
    r.steps(1);
    EXPECT_LT(distance(target.transform().position(), {100, 0, 50}), 1e-3f);
    EXPECT_NEAR(f.progressDistance(), 240, 1e-2f);
}

TEST(RouteFollower, LooksFurtherAheadAtSpeedAndCountsLaps) {
    SquareRoute r;
    GameObject& car = r.scene().createObject("car");
    auto& body = car.addComponent<Rigidbody>();
    body.useGravity = false;
    body.isKinematic = false;
    car.addComponent<SphereCollider>();
    GameObject& target = r.scene().createObject("target");
    RouteFollower& f = car.addComponent<RouteFollower>();
    f.circuit = &r.circuit;
    f.target = &target.transform();
    f.lookAheadForTargetOffset = 5;
    f.lookAheadForTargetFactor = 0.5f;
    r.steps(1);
    body.setVelocity({0, 0, 20});
    r.steps(1);
    // 5 m plus half a second at 20 m/s ahead of where the car is.
    const float carZ = car.transform().position().z;
    EXPECT_NEAR(target.transform().position().z, carZ + 15, 0.5f);
    // All the way round, 400 m at 20 m/s, square corners and all.
    int laps = 0;
    float along = f.progressDistance();
    for (int i = 0; i < 25 * 50; ++i) {
        along += 0.4f;
        auto p = r.circuit.routePoint(along);
        car.transform().setPosition(p.position);
        body.setVelocity(p.direction * 20);
        r.steps(1);
        laps = f.laps();
        EXPECT_GT(f.progressDistance(), along - 1.0f);
        EXPECT_LT(f.progressDistance(), along + 1.0f);
    }
    EXPECT_EQ(laps, 1);
}

}  // namespace
}  // namespace mivrel::testing
