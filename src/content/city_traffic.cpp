#include "content/city_traffic.h"

#include <cmath>

#include "content/car_tuning.h"
#include "content/cars.h"
#include "content/city_minimap.h"
#include "content/models/car_models.h"
#include "content/models/model_kit.h"
#include "content/models/world_models.h"
#include "driving/aicarnavmeshonly.h"
#include "driving/CarAIControl.h"
#include "driving/nostuck.h"
#include "driving/sandoffroad.h"
#include "missions/callpolice.h"
#include "missions/policecar.h"
#include "missions/policechasewaypoint.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"
#include "platform/vehicle/nav_agent.h"
#include "platform/vehicle/route_follower.h"

namespace mivrel {

namespace {

constexpr float kTrafficTopMph = 36;  // about 58 km/h: town traffic
constexpr float kPoliceTopMph = 82;
constexpr int kPoliceCarIndex = 1;  // the police car has the shape of car 1

Vec3 rightOf(Vec3 heading) { return {heading.z, 0, -heading.x}; }

// A tuning row slowed to `topMph`; the drive model keeps its copy.
PlayerCarTuning slowed(int carIndex, float topMph) {
    PlayerCarTuning t = playerCarTuning(carIndex);
    t.drive.topSpeed = topMph;
    return t;
}

WaypointCircuit& circuit(Scene& s, const std::string& name, const std::vector<Vec3>& points) {
    GameObject& g = s.createObject(name);
    auto& c = g.addComponent<WaypointCircuit>();
    for (size_t k = 0; k < points.size(); ++k) {
        GameObject& w = s.createObject("waypoint" + std::to_string(k), &g.transform());
        w.transform().setPosition(points[k]);
        c.waypoints.push_back(&w.transform());
    }
    return c;
}

// The trigger volume round a car that calls the police when the player's
// car leaves it: the car's body box and 0.6 m all round.
void policeCallVolume(Scene& s, Car& car, int carIndex) {
    const CarModelInfo& info = carModelInfo(carIndex);
    GameObject& g = s.createObject("policecall", &car.root->transform());
    auto& box = g.addComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = info.bodySize + Vec3{1.2f, 0.6f, 1.2f};
    box.center = info.bodyCenter;
    g.addComponent<callpolice>();
}

// The heading and place of the car starting `along` metres into a loop.
void placeOnLoop(const std::vector<Vec3>& pts, float along, Vec3& at, float& yawDeg) {
    float left = along;
    for (size_t k = 0; k < pts.size(); ++k) {
        const Vec3 a = pts[k], b = pts[(k + 1) % pts.size()];
        const float len = distance(a, b);
        if (left <= len || k + 1 == pts.size()) {
            const Vec3 d = (b - a) * (1.0f / std::max(len, 0.01f));
            at = a + d * std::min(left, len);
            yawDeg = std::atan2(d.x, d.z) * kRad2Deg;
            return;
        }
        left -= len;
    }
}

struct Maker {
    Scene& s;
    const CityPlan& plan;
    CityTraffic& out;
    int serial = 0;

    Car routeCar(WaypointCircuit& route, const std::vector<Vec3>& pts, float along, int carIndex) {
        const PlayerCarTuning tuning = slowed(carIndex, kTrafficTopMph);
        CarDescription d;
        d.carIndex = carIndex;
        d.tuning = &tuning;
        d.name = "traffic" + std::to_string(serial++);
        d.computer = true;
        d.circuit = &route;
        placeOnLoop(pts, along, d.position, d.yaw);
        d.model = [](Scene& sc, int index, Transform* parent) -> GameObject& {
            return makeCarModel(sc, index, parent);
        };
        Car car = makeCar(s, d);
        car.ai->m_Driving = true;
        car.ai->m_LateralWanderDistance = 0.4f;  // keep to the lane
        car.ai->m_CautiousSpeedFactor = 0.35f;   // slow for the turns at the junctions
        policeCallVolume(s, car, carIndex);
        out.routeCars.push_back(car.root);
        return car;
    }

    // A car driven by its navigation agent alone, after `target`.
    void navCar(Vec3 at, float yawDeg, GameObject& target, int carIndex) {
        const PlayerCarTuning tuning = slowed(carIndex, kTrafficTopMph);
        CarDescription d;
        d.carIndex = carIndex;
        d.tuning = &tuning;
        d.name = "navtraffic" + std::to_string(serial++);
        d.position = at;
        d.yaw = yawDeg;
        d.model = [](Scene& sc, int index, Transform* parent) -> GameObject& {
            return makeCarModel(sc, index, parent);
        };
        Car car = makeCar(s, d);
        auto& agent = car.root->addComponent<NavAgent>();
        agent.speed = 11;
        agent.stoppingDistance = 9;  // follows, does not ram
        agent.unstickSeconds = 0;    // a follower comes no nearer a leader at its own speed: that is not stuck
        car.root->addComponent<aicarnavmeshonly>().Target = &target;
        policeCallVolume(s, car, carIndex);
        out.navCars.push_back(car.root);
    }

    void police() {
        const LaneLoop patrol = cityPolicePatrol(plan);
        const std::vector<Vec3> pts = laneLoopPoints(plan, patrol);
        WaypointCircuit& route = circuit(s, "police patrol", pts);
        const PlayerCarTuning tuning = slowed(kPoliceCarIndex, kPoliceTopMph);
        CarDescription d;
        d.carIndex = kPoliceCarIndex;
        d.tuning = &tuning;
        d.name = "policecar";
        d.tag = "police1";
        d.computer = true;
        d.circuit = &route;
        placeOnLoop(pts, 40, d.position, d.yaw);
        d.model = [](Scene& sc, int, Transform* parent) -> GameObject& { return makePoliceCarModel(sc, parent); };
        Car car = makeCar(s, d);
        car.ai->m_Driving = true;
        car.ai->m_LateralWanderDistance = 0.4f;
        car.ai->m_CautiousSpeedFactor = 0.35f;
        car.agent->speed = 17;
        car.agent->stoppingDistance = 6;  // stops a car length behind the car it chases
        out.police = car.root;

        // The chase target two levels below the police car: the driver
        // and the route follower both work on it.
        GameObject& holder = s.createObject("policetarget", &car.root->transform());
        car.target->transform().setParent(&holder.transform(), true);
        car.target->setTag("policewaypoint");
        car.target->setName("policewaypoint");
        car.target->addComponent<policechasewaypoint>().setEnabled(false);
        out.policeTarget = car.target;
        out.patrolStart = pts.front();

        // The chase marker on the minimap: a red disc with a blue heart and
        // the ring of the escape distance round it; hidden on patrol.
        GameObject& marker = makeMapMarker(s, "policemarker", &car.root->transform(), 8, {0.9f, 0.12f, 0.12f, 1});
        marker.transform().setLocalPosition({0, 45, 0});
        makeMapMarker(s, "policemarker heart", &marker.transform(), 4, {0.15f, 0.3f, 0.95f, 1})
            .transform()
            .setLocalPosition({0, 0.5f, 0});
        makeMapMarker(s, "escape ring", &marker.transform(), policecar::kEscapeDistance + 2, {0.95f, 0.2f, 0.2f, 1},
                      policecar::kEscapeDistance - 2);
        marker.setActive(false);
        out.policeMarker = &marker;
        auto& pc = car.root->addComponent<policecar>();
        pc.mysprite = &marker;
    }

    // At the outer corners of the street grid, where a car that misses the
    // turn runs onto the kerb of the corner block.
    void nostuckVolumes() {
        for (int i : {0, plan.blocksX})
            for (int j : {0, plan.blocksZ}) {
                GameObject& g = s.createObject("nostuck");
                g.transform().setPosition(plan.junction(i, j));
                auto& box = g.addComponent<BoxCollider>();
                box.isTrigger = true;
                box.size = {plan.street + 6, 4, plan.street + 6};
                box.center = {0, 2, 0};
                g.addComponent<nostuck>();
                out.nostuckVolumes.push_back(&g);
            }
    }
};

}  // namespace

std::vector<LaneLoop> cityTrafficLoops(const CityPlan& p) {
    const int mx = p.blocksX / 2, mz = p.blocksZ / 2;
    return {
        {0, 0, mx, mz},                        // the south-west outskirts
        {mx, 0, p.blocksX, mz},                // the south-east and the harbour
        {0, mz, mx, p.blocksZ},                // the north-west
        {mx, mz, p.blocksX, p.blocksZ},        // the north-east and the harbour
        {1, 1, p.blocksX - 1, p.blocksZ - 1},  // the long ring round downtown
    };
}

LaneLoop cityPolicePatrol(const CityPlan& p) {
    const int lo = std::max(0, p.downtownLo), hi = p.downtownHi < 0 ? p.blocksX : p.downtownHi + 1;
    return {lo, lo, hi, hi};  // round downtown
}

std::vector<Vec3> laneLoopPoints(const CityPlan& p, const LaneLoop& l, float step) {
    const float lane = p.street * 0.25f;
    // Corners anticlockwise: south-west, south-east, north-east, north-west.
    const Vec3 corners[4] = {p.junction(l.i0, l.j0), p.junction(l.i1, l.j0), p.junction(l.i1, l.j1),
                             p.junction(l.i0, l.j1)};
    const Vec3 heading[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};  // leg k leaves corner k
    std::vector<Vec3> pts;
    for (int k = 0; k < 4; ++k) {
        const Vec3 in = heading[(k + 3) % 4], outDir = heading[k];
        const Vec3 laneCorner = corners[k] + rightOf(in) * lane + rightOf(outDir) * lane;
        const Vec3 next = corners[(k + 1) % 4] + rightOf(outDir) * lane;
        // Every corner is a left turn: a quarter circle through the
        // junction from the lane coming in to the lane going out, starting
        // at the junction's near edge.
        const float r = p.street / 2 + lane;
        const Vec3 entry = laneCorner - in * r, centre = entry + outDir * r;
        pts.push_back(entry - in * 8.0f);
        for (int a = 0; a <= 3; ++a) {
            const float t = a * (kPi / 2) / 3;
            pts.push_back(centre - outDir * (r * std::cos(t)) + in * (r * std::sin(t)));
        }
        const Vec3 from = corners[k] + rightOf(outDir) * lane;
        const float len = distance(from, next);
        for (float t = r + step; t < len - r - 8; t += step) pts.push_back(from + outDir * t);
    }
    return pts;
}

CityTraffic makeCityTraffic(Scene& s, const CityPlan& plan) {
    CityTraffic out;
    Maker m{s, plan, out};
    int model = 0;
    const int models[] = {0, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<Car> leaders;
    int loopNo = 0;
    for (const LaneLoop& loop : cityTrafficLoops(plan)) {
        const std::vector<Vec3> pts = laneLoopPoints(plan, loop);
        WaypointCircuit& route = circuit(s, "lane route " + std::to_string(loopNo++), pts);
        const float length = route.length();
        for (float share : {0.1f, 0.6f}) {
            Car c = m.routeCar(route, pts, length * share, models[model++ % 9]);
            leaders.push_back(c);
        }
    }
    // Two cars after route cars of their own, on the navigation mesh.
    for (int k = 0; k < 2 && k < int(leaders.size()); ++k) {
        GameObject& lead = *leaders[size_t(k * 3)].root;
        const Vec3 behind = lead.transform().transformPoint({0, 0, -25});
        const Vec3 f = lead.transform().forward();
        m.navCar(behind, std::atan2(f.x, f.z) * kRad2Deg, lead, models[model++ % 9]);
    }
    m.police();
    m.nostuckVolumes();
    return out;
}

void makeSandVolumes(Scene& s, const CityPlan& plan, const CityBuilt& built) {
    for (GameObject* lot : built.sandLots) {
        GameObject& g = s.createObject("sandoffroad");
        g.transform().setPosition(lot->transform().position());
        auto& box = g.addComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {plan.block, 3, plan.block};
        box.center = {0, 1.5f, 0};
        // The cloud goes 50 units back along its parent's z from the car:
        // a holder squeezed along z makes that 2 m behind it.
        GameObject& holder = s.createObject("sandholder", &g.transform());
        holder.transform().setLocalScale({1, 1, 0.04f});
        GameObject& cloud = makeSandCloud(s, &holder.transform());
        g.addComponent<sandoffroad>().sand = cloud.getComponent<ParticleSystem>();
    }
}

}  // namespace mivrel
