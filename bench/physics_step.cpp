// One physics step of the test circuit with one player car and eight
// computer cars, next to the floor: a plain Bullet world with the same
// static boxes, the same car bodies on Bullet's own raycast vehicles, driven
// by a few lines of plain code and no game layer at all.
//
//   bench_physics_step --benchmark_repetitions=10 --benchmark_report_aggregates_only=true
//
// Also: the cost of thousands of static boxes in a step, and how long the
// navigation mesh takes to build, for the circuit and for a city-sized grid
// of buildings.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "content/car_tuning.h"
#include "content/cars.h"
#include "content/scenes/testcircuit.h"
#include "driving/CarUserControl.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel.h"
#include "platform/scene/engine.h"
#include "platform/vehicle/nav_mesh.h"

namespace {

using namespace mivrel;

// Both circuit benchmarks pass this count to the scene builder, so their steps carry the same
// field and can be compared. PlainWorld reserves one slot more, for the player's car.
constexpr int kComputerCars = 8;

// An engine on a scratch folder of its own. The random number in the folder's name keeps runs side
// by side from sharing files.
struct Place {
    std::filesystem::path root;
    std::unique_ptr<Engine> engine;
    Place() {
        std::random_device rd;
        root = std::filesystem::temp_directory_path() / ("mivrel-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(root / "files");
        engine = std::make_unique<Engine>(root / "files");
    }
    ~Place() {
        // The engine goes first, while its folder still exists. The error_code overload below
        // keeps a failed removal from throwing out of the destructor.
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// The game: the circuit scene, its scripts, the physics world. The player
// holds the throttle; the computer cars race. Each iteration is one frame
// of exactly one fixed step (scripts, physics, events, then update and
// lateUpdate).
void BM_CircuitStep(benchmark::State& state) {
    Place p;
    // Seeded before the scene opens, so that what the builder and the scripts draw from this
    // generator starts from the same state in each run.
    Random::seed(3);
    p.engine->scenes().registerScene(
        "testcircuit", [](Scene& s) { buildTestCircuit(s, {.playerCar = true, .computerCars = kComputerCars}); });
    p.engine->scenes().openNow("testcircuit");
    Scene& s = p.engine->scene();
    if (auto* user = s.findObjectOfType<CarUserControl>()) user->up();
    for (int i = 0; i < 200; ++i) p.engine->frame(Time::kFixedDeltaTime);  // off the grid, mesh built
    for (auto _ : state) p.engine->frame(Time::kFixedDeltaTime);
    state.counters["bodies"] = s.module<PhysicsWorld>().bodyCount();
    state.counters["statics"] = s.module<PhysicsWorld>().staticCount();
    int onGround = 0;
    float speed = 0;
    auto bodies = s.findObjectsOfType<Rigidbody>();
    for (Rigidbody* rb : bodies) {
        for (Wheel* w : rb->gameObject().getComponentsInChildren<Wheel>()) onGround += w->isGrounded();
        // Dividing inside the loop gives the mean without a separate step and without a division
        // by zero when there are no bodies. With nine cars at 18 m/s each one adds 2.
        speed += rb->velocity().length() / float(bodies.size());
    }
    state.counters["wheelsOnGround"] = onGround;
    state.counters["meanSpeed"] = speed;
}
BENCHMARK(BM_CircuitStep)->Unit(benchmark::kMicrosecond);

// --------------------------------------------------------------- the floor

btVector3 bv(Vec3 v) { return {v.x, v.y, v.z}; }

// Bullet keeps plain pointers and owns none of this. The members are destroyed in reverse order,
// so the vehicle goes before the body it drives, and the body before its motion state and shape.
struct PlainCar {
    std::unique_ptr<btCompoundShape> shape;
    std::vector<std::unique_ptr<btBoxShape>> boxes;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btRaycastVehicle> vehicle;
    float engineForce = 0;
};

// The same world without the game: static boxes and car bodies read off the
// built scene, each car on a btRaycastVehicle with the same wheels.
struct PlainWorld {
    // The order of these members matters: the world is built from pointers to the four above it
    // and must be destroyed before them, and the raycaster in turn points at the world.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btDefaultVehicleRaycaster raycaster{&world};
    btRaycastVehicle::btVehicleTuning tuning;
    // Declared before the bodies so that it outlives them, since each static body points at its
    // shape.
    std::vector<std::unique_ptr<btCollisionShape>> staticShapes;
    std::vector<std::unique_ptr<btRigidBody>> statics;
    std::vector<PlainCar> cars;
    std::vector<Vec3> line = testCircuitCentreLine(10);

    // Reads the open scene in two passes, first the static boxes, then one car for each Rigidbody.
    // Poses and sizes are copied and no pointer into the scene is kept, so the two worlds move
    // apart from here on.
    explicit PlainWorld(Scene& s) {
        world.setGravity(btVector3(0, -9.81f, 0));
        // Static geometry as mass-less rigid bodies: Bullet's vehicles only
        // stand on rigid bodies.
        for (auto& o : s.objects()) {
            auto* box = o->getComponent<BoxCollider>();
            // A box with a Rigidbody above it is part of a car and is picked up by the second
            // pass.
            if (!box || o->getComponentInParent<Rigidbody>()) continue;
            Transform& t = o->transform();
            std::unique_ptr<btCollisionShape> shape;
            btTransform pose;
            // Picked by name, and the plane lies at y = 0 whatever the box says. This fits a
            // ground such as the one in cityBoxes, 1 m thick and centred at -0.5, whose top is at
            // -0.5 + 0.5 = 0.
            if (o->name() == "ground") {
                // Bullet's own ray casts miss a kilometre-wide box now and
                // then; its flat top serves the vehicles as a plane.
                shape = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
                pose.setIdentity();
            } else {
                // Bullet's boxes take half extents. A building of 8 x 10 x 8 m becomes (4, 5, 4).
                shape = std::make_unique<btBoxShape>(bv(scale(box->size, t.lossyScale()) * 0.5f));
                Quat q = t.rotation();
                // The collider's centre goes through the whole transform, so a box set off from
                // its object's origin lands where the scene has it.
                pose = btTransform(btQuaternion(q.x, q.y, q.z, q.w), bv(t.transformPoint(box->center)));
            }
            // A mass of 0 is what makes a Bullet body static. It never moves, so it needs no
            // motion state and no inertia.
            auto obj = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, shape.get()));
            obj->setWorldTransform(pose);
            // Static bodies belong to the static group and collide with everything but that group.
            // Without the cleared bit, neighbouring boxes that touch would form pairs which the
            // broadphase has to carry for nothing.
            world.addRigidBody(obj.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
            staticShapes.push_back(std::move(shape));
            statics.push_back(std::move(obj));
        }
        cars.reserve(kComputerCars + 1);
        for (auto& o : s.objects()) {
            auto* rb = o->getComponent<Rigidbody>();
            if (!rb) continue;
            PlainCar& c = cars.emplace_back();
            c.shape = std::make_unique<btCompoundShape>();
            Transform& t = o->transform();
            const Quat inv = t.rotation().inverse();
            for (BoxCollider* b : o->getComponentsInChildren<BoxCollider>()) {
                auto shape = std::make_unique<btBoxShape>(bv(b->size * 0.5f));
                // Bullet puts a body's origin at its centre of mass, so each box is brought into
                // the car's own frame and then shifted by it. A box 0.5 m above the car's origin,
                // with the centre of mass at 0.2 m, sits at 0.3 m.
                Vec3 at = inv * (b->transform().transformPoint(b->center) - t.position()) - rb->centerOfMass;
                c.shape->addChildShape(btTransform(btQuaternion::getIdentity(), bv(at)), shape.get());
                c.boxes.push_back(std::move(shape));
            }
            btVector3 inertia;
            c.shape->calculateLocalInertia(rb->mass, inertia);
            Quat q = t.rotation();
            // Adds back the centre of mass taken off the child shapes, turned with the car, so
            // that the boxes end up at their places in the scene.
            btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), bv(t.position() + q * rb->centerOfMass));
            c.motion = std::make_unique<btDefaultMotionState>(pose);
            c.body = std::make_unique<btRigidBody>(rb->mass, c.motion.get(), c.shape.get(), inertia);
            // Bullet puts slow bodies to sleep. A car asleep would drop out of the work being
            // timed.
            c.body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(c.body.get());
            c.vehicle = std::make_unique<btRaycastVehicle>(tuning, c.body.get(), &raycaster);
            // Right is x, up is y and forward is z. The wheels' directions below and the steering
            // angle in drive() rely on these axes.
            c.vehicle->setCoordinateSystem(0, 1, 2);
            // As an action the vehicle is updated within each world step, casting its wheel rays
            // there. The world does not own it.
            world.addAction(c.vehicle.get());
            for (Wheel* w : o->getComponentsInChildren<Wheel>()) {
                // Wheel mounts take the same shift to the centre of mass as the boxes. The sign of
                // z then tells front wheels from rear ones in addWheel.
                Vec3 at = inv * (w->transform().position() - t.position()) - rb->centerOfMass;
                btWheelInfo& wi = c.vehicle->addWheel(bv(at), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                      w->suspensionDistance, w->radius, tuning, at.z > 0);
                wi.m_suspensionStiffness = w->spring / (rb->mass / 4);
                wi.m_wheelsDampingRelaxation = wi.m_wheelsDampingCompression = 2.3f;
                wi.m_frictionSlip = w->grip;
                wi.m_rollInfluence = w->rollInfluence;
            }
            c.engineForce = 2500;
        }
    }

    // A few lines of steering at the centre line ahead; nothing else.
    void drive() {
        // Steering, engine force and brake stay on a wheel until set again, so this runs before
        // each step to follow the line. Its search through all points for each car is part of the
        // timed loop.
        for (PlainCar& c : cars) {
            const btTransform& tr = c.body->getWorldTransform();
            Vec3 pos{float(tr.getOrigin().x()), 0, float(tr.getOrigin().z())};
            size_t best = 0;
            float bestSq = 1e30f;
            // The strict comparison keeps the first of two equally near points.
            for (size_t i = 0; i < line.size(); ++i) {
                float sq = (line[i] - pos).sqrLength();
                if (sq < bestSq) bestSq = sq, best = i;
            }
            // Aims two points past the nearest one and wraps at the end of the lap: with 100
            // points, nearest 99 gives 101 % 100 = 1. The line must not be empty.
            Vec3 aim = line[(best + 2) % line.size()];
            btVector3 local = tr.inverse() * bv(aim);
            // The angle from straight ahead to the aim, in the car's own frame. An aim 5 m to the
            // side and 20 m ahead gives about 0.24 rad; one behind the car is cut to the limit of
            // 0.5.
            float steer = std::clamp(float(std::atan2(local.x(), local.z())), -0.5f, 0.5f);
            float speed = c.body->getLinearVelocity().length();
            for (int w = 0; w < c.vehicle->getNumWheels(); ++w) {
                // Wheels are numbered in the order the constructor found them, and the first two
                // steer. All of them drive and brake.
                if (w < 2) c.vehicle->setSteeringValue(steer, w);
                // Full force below 18 m/s and brakes above 22. Between the two the car rolls
                // freely, so it does not switch between pushing and braking at one speed.
                c.vehicle->applyEngineForce(speed < 18 ? c.engineForce : 0, w);
                c.vehicle->setBrake(speed > 22 ? 200 : 0, w);
            }
        }
    }

    ~PlainWorld() {
        // The cars and static bodies are declared after the world and so are destroyed before it.
        // Taking them out here keeps the world's own destructor from walking freed bodies.
        for (PlainCar& c : cars) {
            world.removeAction(c.vehicle.get());
            world.removeRigidBody(c.body.get());
        }
        for (auto& o : statics) world.removeRigidBody(o.get());
    }
};

void BM_PlainBulletStep(benchmark::State& state) {
    Place p;
    p.engine->scenes().registerScene(
        "testcircuit", [](Scene& s) { buildTestCircuit(s, {.playerCar = true, .computerCars = kComputerCars}); });
    p.engine->scenes().openNow("testcircuit");
    // The engine only supplies the scene and runs no frame here, so neither scripts nor the game's
    // physics take part in the step.
    PlainWorld w(p.engine->scene());
    for (int i = 0; i < 200; ++i) {
        w.drive();
        // With a maximum of 0 substeps Bullet makes exactly one step of the given length, with no
        // accumulated time and no interpolation.
        w.world.stepSimulation(Time::kFixedDeltaTime, 0, Time::kFixedDeltaTime);
        // Set 1 of the broadphase holds the proxies that have stopped moving. They get there only
        // after a few steps, so tidying its tree before the first step would find it empty.
        if (i == 5)
            w.broadphase.m_sets[1].optimizeIncremental(4 *
                                                       w.broadphase.m_sets[1].m_leaves);  // as the game's world does
    }
    for (auto _ : state) {
        w.drive();
        w.world.stepSimulation(Time::kFixedDeltaTime, 0, Time::kFixedDeltaTime);
    }
    state.counters["bodies"] = double(w.cars.size());
    state.counters["statics"] = double(w.statics.size());
    // The same tallies as in BM_CircuitStep. Similar values show that the cars in both worlds were
    // really driving on their wheels, without which the times could not be compared.
    int onGround = 0;
    float speed = 0;
    for (PlainCar& c : w.cars) {
        for (int k = 0; k < c.vehicle->getNumWheels(); ++k)
            onGround += c.vehicle->getWheelInfo(k).m_raycastInfo.m_isInContact;
        speed += c.body->getLinearVelocity().length() / float(w.cars.size());
    }
    state.counters["wheelsOnGround"] = onGround;
    state.counters["meanSpeed"] = speed;
}
BENCHMARK(BM_PlainBulletStep)->Unit(benchmark::kMicrosecond);

// ------------------------------------------- thousands of static boxes

// A city's worth of static boxes and one car driving among them: what the
// world's per-step look at every collider (moved? switched off?) costs on
// top of Bullet's own step, next to the same boxes in a plain Bullet world.
void cityBoxes(Scene& s, int count) {
    GameObject& g = s.createObject("ground");
    g.transform().setPosition({0, -0.5f, 0});
    g.addComponent<BoxCollider>().size = {1000, 1, 1000};
    GameObject& blocks = s.createObject("blocks");
    // The smallest square grid that holds the count: 3000 boxes give a side of 55 and a pitch of
    // about 17.45 m. The last row may stay partly empty.
    const int side = int(std::ceil(std::sqrt(float(count))));
    const float pitch = 960.0f / float(side);
    for (int i = 0; i < count; ++i) {
        GameObject& b = s.createObject("building", &blocks.transform());
        // The remainder gives the column and the whole division the row; the added half centres
        // the box in its cell. For a side of 55, box 56 is in column 1 of row 1. The 960 m grid
        // leaves 20 m of ground at each edge.
        b.transform().setPosition({-480 + pitch * (i % side + 0.5f), 5, -480 + pitch * (i / side + 0.5f)});
        b.addComponent<BoxCollider>().size = {pitch * 0.5f, 10, pitch * 0.5f};
    }
}

void BM_ManyStaticsStep(benchmark::State& state) {
    Place p;
    const int count = int(state.range(0));
    p.engine->scenes().registerScene("city", [count](Scene& s) {
        cityBoxes(s, count);
        CarDescription desc;
        desc.tag = "0";
        desc.player = true;
        desc.position = {0, 0, -470};
        makeCar(s, desc);
    });
    p.engine->scenes().openNow("city");
    Scene& s = p.engine->scene();
    PhysicsWorld& world = s.module<PhysicsWorld>();
    if (auto* user = s.findObjectOfType<CarUserControl>()) user->up();
    for (int i = 0; i < 50; ++i) p.engine->frame(Time::kFixedDeltaTime);
    // Steps the physics world directly, unlike the warm-up's whole frames, so scripts and the rest
    // of the frame stay out of the time.
    for (auto _ : state) world.fixedStep(Time::kFixedDeltaTime);
    state.counters["statics"] = world.staticCount();
}
BENCHMARK(BM_ManyStaticsStep)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_ManyStaticsPlain(benchmark::State& state) {
    Place p;
    const int count = int(state.range(0));
    p.engine->scenes().registerScene("city", [count](Scene& s) {
        cityBoxes(s, count);
        CarDescription desc;
        desc.position = {0, 0, -470};
        makeCar(s, desc);
    });
    p.engine->scenes().openNow("city");
    PlainWorld w(p.engine->scene());
    for (int i = 0; i < 50; ++i) {
        w.world.stepSimulation(Time::kFixedDeltaTime, 0, Time::kFixedDeltaTime);
        // Four passes for each leaf, some 12,000 for 3000 boxes, all before the timed loop.
        if (i == 5) w.broadphase.m_sets[1].optimizeIncremental(4 * w.broadphase.m_sets[1].m_leaves);
    }
    for (auto _ : state) {
        for (PlainCar& c : w.cars)
            for (int k = 0; k < c.vehicle->getNumWheels(); ++k) c.vehicle->applyEngineForce(1500, k);
        w.world.stepSimulation(Time::kFixedDeltaTime, 0, Time::kFixedDeltaTime);
    }
    state.counters["statics"] = double(w.statics.size());
}
BENCHMARK(BM_ManyStaticsPlain)->Arg(3000)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------- navigation mesh

void BM_NavMeshBuildCircuit(benchmark::State& state) {
    Place p;
    p.engine->scenes().registerScene("testcircuit",
                                     [](Scene& s) { buildTestCircuit(s, {.playerCar = false, .computerCars = 0}); });
    p.engine->scenes().openNow("testcircuit");
    NavMesh& mesh = p.engine->scene().module<NavMesh>();
    // The same open scene is built again in each iteration, so opening it is not counted.
    for (auto _ : state) benchmark::DoNotOptimize(mesh.build());
    state.counters["polys"] = mesh.polygonCount();
}
BENCHMARK(BM_NavMeshBuildCircuit)->Unit(benchmark::kMillisecond);

// A city-sized grid: a 1 km square of ground with `range` buildings on it.
void BM_NavMeshBuildCity(benchmark::State& state) {
    Place p;
    const int buildings = int(state.range(0));
    p.engine->scenes().registerScene("city", [buildings](Scene& s) {
        GameObject& g = s.createObject("ground");
        g.transform().setPosition({0, -0.5f, 0});
        g.addComponent<BoxCollider>().size = {1000, 1, 1000};
        // The fixed seed gives the same city in each run with one standard library. Another
        // library's distributions may turn the same numbers into other sizes.
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> size(6, 20), height(4, 40);
        const int side = int(std::ceil(std::sqrt(float(buildings))));
        const float pitch = 960.0f / float(side);
        for (int i = 0; i < buildings; ++i) {
            GameObject& b = s.createObject("building");
            // The cap leaves at least 8 m between neighbours. At 500 buildings the pitch is about
            // 41.7 m and the cap never bites; at 3000 it holds widths to about 9.45 m. Beyond
            // 14161 buildings the pitch falls to 8 m or less and no width is left.
            float w = std::min(size(rng), pitch - 8), d = std::min(size(rng), pitch - 8), h = height(rng);
            b.transform().setPosition({-480 + pitch * (i % side + 0.5f), h / 2, -480 + pitch * (i / side + 0.5f)});
            b.addComponent<BoxCollider>().size = {w, h, d};
        }
    });
    p.engine->scenes().openNow("city");
    NavMesh& mesh = p.engine->scene().module<NavMesh>();
    for (auto _ : state) benchmark::DoNotOptimize(mesh.build());
    state.counters["polys"] = mesh.polygonCount();
    state.counters["tiles"] = mesh.tileCount();
}
BENCHMARK(BM_NavMeshBuildCity)->Arg(500)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
