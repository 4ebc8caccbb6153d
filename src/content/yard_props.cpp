#include "content/yard_props.h"

#include <cmath>
#include <map>

#include "content/models/car_models.h"
#include "content/models/model_kit.h"
#include "content/models/vehicle_models.h"
#include "content/models/world_models.h"
#include "content/textures/car_textures.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"

namespace mivrel {

void addSolidBox(GameObject& g, Vec3 size, Vec3 center) {
    auto& box = g.addComponent<BoxCollider>();
    box.size = size;
    box.center = center;
}

void parkedCarBox(int carIndex, Vec3& center, Vec3& size) {
    const CarModelInfo& info = carModelInfo(carIndex);
    center = info.bodyCenter;
    size = info.bodySize;
}

namespace {

// A vehicle left standing becomes scenery: it never moves, so it is drawn
// with the scenery's batches. Nobody sits in it, so its glass is dark and
// solid (the tint over the shadowed inside, as a window looks from outside
// in daylight) and the seats and dashboard behind it go: blended glass is
// drawn car by car, and what it showed is hidden now.
void parkAsScenery(GameObject& vehicle, const char* glassPart, const char* insidePart) {
    if (insidePart)
        if (Transform* inside = vehicle.transform().find(insidePart)) inside->gameObject().setActive(false);
    if (Transform* glass = vehicle.transform().find(glassPart))
        if (auto* r = glass->gameObject().getComponent<MeshRenderer>())
            for (Material& m : r->materials) {
                const Color inside = kit::rgb(30, 31, 34);
                const float a = m.color.a;
                m.color = {m.color.r * a + inside.r * (1 - a), m.color.g * a + inside.g * (1 - a),
                           m.color.b * a + inside.b * (1 - a), 1};
                m.transparent = false;
            }
    for (MeshRenderer* r : vehicle.getComponentsInChildren<MeshRenderer>()) r->isStatic = true;
}

// The wheels of a parked car with twelve sides instead of the driven car's
// twenty: they never turn, and most of a parked car's triangles were its
// wheels. Same radius, width and tread.
MeshPtr parkedWheel(int carIndex) {
    static std::map<int, MeshPtr> made;
    MeshPtr& mesh = made[carIndex];
    if (!mesh) {
        const CarModelInfo& info = carModelInfo(carIndex);
        MeshBuilder b;
        b.cylinder({0, 0, 0}, {1, 0, 0}, info.wheelRadius, info.wheelWidth, 12, {kTreadUvMin, kTreadUvMin},
                   {kTreadUvMax, kTreadUvMax});
        mesh = b.build();
    }
    return mesh;
}

}  // namespace

GameObject& makeParkedCar(Scene& s, int carIndex, Vec3 base, float yaw) {
    GameObject& car = makeCarModel(s, carIndex);
    car.setName("parkedcar");
    for (const char* w : {"wheelFL", "wheelFR", "wheelRL", "wheelRR"})
        if (Transform* t = car.transform().find(w))
            if (auto* r = t->gameObject().getComponent<MeshRenderer>()) r->mesh = parkedWheel(carIndex);
    car.transform().setPositionAndRotation(base, Quat::euler(0, yaw, 0));
    Vec3 c, size;
    parkedCarBox(carIndex, c, size);
    addSolidBox(car, size, c);
    parkAsScenery(car, "windows", "cabin");
    return car;
}

GameObject& makeParkedTruck(Scene& s, Vec3 base, float yaw) {
    GameObject& t = makeTruckModel(s);
    t.setName("parkedtruck");
    t.transform().setPositionAndRotation(base, Quat::euler(0, yaw, 0));
    const TruckModelInfo& info = truckModelInfo();
    addSolidBox(t, info.bodySize, info.bodyCenter);
    parkAsScenery(t, "head/cabglass", nullptr);
    return t;
}

GameObject& makeBollard(Scene& s, Vec3 base, float height, float radius) {
    static MeshPtr mesh = [] {
        MeshBuilder b(2);
        b.setSubmesh(0);
        b.cylinder({0, 0.5f, 0}, {0, 1, 0}, 1, 1, 8, {0, 0}, {1, 1}, false);
        b.setSubmesh(1);
        b.cylinder({0, 0.78f, 0}, {0, 1, 0}, 1.02f, 0.14f, 8, {0, 0}, {1, 1}, false);
        b.cylinder({0, 0.5f, 0}, {0, 1, 0}, 1.02f, 0.14f, 8, {0, 0}, {1, 1}, false);
        return b.build();
    }();
    GameObject& g = kit::part(s, "bollard", nullptr, mesh,
                              {kit::matte(kit::rgb(245, 190, 30)), kit::matte(kit::rgb(30, 30, 32))}, true);
    g.transform().setPosition(base);
    g.transform().setLocalScale({radius, height, radius});
    addSolidBox(g, {2, 1, 2}, {0, 0.5f, 0});
    return g;
}

GameObject& makeYardWall(Scene& s, Vec3 from, Vec3 to, float height, float thickness) {
    const Vec3 d = to - from;
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    const float yaw = std::atan2(d.x, d.z) * kRad2Deg;
    GameObject& g = makeBlock(s, (from + to) * 0.5f, {thickness, height, len}, yaw, 0);
    g.setName("wall");
    addSolidBox(g, {thickness, height, len}, {0, height / 2, 0});
    return g;
}

GameObject& makeContainer(Scene& s, Vec3 base, float yaw, Color paint, Vec3 size) {
    // Corrugated sides: vertical ribs, a shade darker, every 1.5 m (more
    // cost the software rasteriser triangles that hardly show).
    MeshBuilder b;
    const Color dark{paint.r * 0.72f, paint.g * 0.72f, paint.b * 0.72f, 1};
    b.setColor(paint);
    b.box({0, size.y / 2, 0}, size);
    b.setColor(dark);
    const int ribs = static_cast<int>(size.z / 1.5f);
    for (int i = 1; i < ribs; ++i) {
        const float z = -size.z / 2 + i * size.z / ribs;
        for (float side : {-1.f, 1.f})
            b.box({side * (size.x / 2 + 0.03f), size.y / 2, z}, {0.08f, size.y * 0.92f, 0.3f}, {},
                  side > 0 ? MeshBuilder::kPosX | MeshBuilder::kPosZ | MeshBuilder::kNegZ
                           : MeshBuilder::kNegX | MeshBuilder::kPosZ | MeshBuilder::kNegZ);
    }
    // The doors' locking bars at the back.
    b.setColor({0.2f, 0.2f, 0.2f, 1});
    for (float x : {-0.7f, -0.3f, 0.3f, 0.7f})
        b.box({x * size.x / 2, size.y / 2, -size.z / 2 - 0.04f}, {0.06f, size.y * 0.9f, 0.08f});
    GameObject& g = kit::part(s, "container", nullptr, b.build(), {kit::matte({1, 1, 1, 1})}, true);
    g.transform().setPositionAndRotation(base, Quat::euler(0, yaw, 0));
    addSolidBox(g, size, {0, size.y / 2, 0});
    return g;
}

GameObject& makeFloodlight(Scene& s, Vec3 base, float yaw, float height) {
    GameObject& mast = makeStreetLamp(s, base, yaw);
    mast.setName("floodlight");
    mast.transform().setLocalScale({height / 6, height / 6, height / 6});
    addSolidBox(mast, {0.3f, 6, 0.3f}, {0, 3, 0});
    return mast;
}

GameObject& makeGlowFrame(Scene& s, Transform* parent, Vec3 center, float yaw, Vec2 size, Color color, float w) {
    MeshBuilder b;
    const float hx = size.x / 2, hz = size.y / 2, y = 0.045f;
    auto strip = [&](float x0, float z0, float x1, float z1) {
        b.quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0});
    };
    strip(-hx - w, -hz - w, hx + w, -hz);  // back
    strip(-hx - w, hz, hx + w, hz + w);    // front
    strip(-hx - w, -hz, -hx, hz);          // left
    strip(hx, -hz, hx + w, hz);            // right
    GameObject& g = kit::part(s, "glowframe", parent, b.build(), {kit::glowing(color)});
    g.transform().setLocalPosition(center);
    g.transform().setLocalRotation(Quat::euler(0, yaw, 0));
    return g;
}

GameObject& makeMarkerArrow(Scene& s, Transform* parent, Vec3 center, Color color) {
    static MeshPtr mesh = [] {
        MeshBuilder b;
        b.cone({0, 0, 0}, 0.6f, -1.1f, 4);
        b.cylinder({0, 0.5f, 0}, {0, 1, 0}, 0.18f, 1.0f, 4, {0, 0}, {1, 1}, true);
        return b.build();
    }();
    Material m = kit::glowing(color);
    m.doubleSided = true;  // the cone points down: its faces are wound the other way
    GameObject& g = kit::part(s, "marker", parent, mesh, {m});
    g.transform().setLocalPosition(center + Vec3{0, 3.2f, 0});
    return g;
}

}  // namespace mivrel
