/*
 * Builds the city's minimap: a camera and trigger volumes for each area, the player's arrow, flat
 * markers on the map layer, and the frame on the HUD. makeCityMinimap creates the arrow first,
 * then the area cameras that carry it, and only then the changers, since each changer needs the
 * other areas' cameras. One area camera shows at a time, and its MinimapFollow moves both that
 * camera and the shared arrow to the player's car. The map square's constants place the camera
 * viewports and the frame alike, so the two stay lined up.
 */
#include "content/city_minimap.h"

#include <cmath>

#include "content/models/model_kit.h"
#include "content/ui_kit.h"
#include "driving/freerideminimapchanger.h"
#include "platform/physics/collider.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "racing/gamemanager.h"

namespace mivrel {

namespace {

// The map's square on the 1280x720 screen: left, top, side in pixels.
constexpr float kMapLeft = 24, kMapTop = 104, kMapSide = 210;

struct AreaLook {
    CityArea area;
    const char* name;
    float halfSize;  // metres of the map from its middle to its top edge
};
// Sets the order of CityMinimap::areas. The square picture covers twice halfSize each way, so
// downtown puts 220 m on 210 pixels, about 1.05 m a pixel, and the outskirts about 1.6 m.
const AreaLook kAreas[3] = {
    {CityArea::Downtown, "downtown", 110},
    {CityArea::Outskirts, "outskirts", 170},
    {CityArea::Harbour, "harbour", 140},
};

GameObject& areaCamera(Scene& s, const AreaLook& look) {
    GameObject& g = s.createObject(std::string("minimap ") + look.name);
    auto& cam = g.addComponent<Camera>();
    cam.orthographic = true;
    cam.orthographicSize = look.halfSize;
    cam.nearClip = 1;
    cam.farClip = 400;
    cam.depth = 5;
    cam.viewportX = kMapLeft / 1280;
    // Viewport y counts from the bottom of the screen while kMapTop counts from the top: (720 -
    // 104 - 210) / 720 puts the lower edge at about 0.56.
    cam.viewportY = (720 - kMapTop - kMapSide) / 720;
    cam.viewportW = kMapSide / 1280;
    cam.viewportH = kMapSide / 720;
    cam.background = {0.2f, 0.3f, 0.22f, 1};
    // A new picture every other frame: at the map's scale the car moves
    // a fifth of a pixel a frame at full speed.
    cam.redrawEvery = 2;
    // Looks straight down with world +z as up, which keeps north at the top however the car turns.
    g.transform().setRotation(Quat::lookRotation({0, -1, 0}, {0, 0, 1}));
    g.addComponent<MinimapFollow>();
    return g;
}

GameObject& volume(Scene& s, const char* name, float x0, float x1, float z0, float z1) {
    GameObject& g = s.createObject(name);
    // The corners must come low first, or the size turns negative. In height the box runs from -5
    // to 25.
    g.transform().setPosition({(x0 + x1) / 2, 0, (z0 + z1) / 2});
    auto& box = g.addComponent<BoxCollider>();
    box.isTrigger = true;
    box.size = {x1 - x0, 30, z1 - z0};
    box.center = {0, 10, 0};
    return g;
}

}  // namespace

void MinimapFollow::lateUpdate() {
    GameObject* car = gamemanager::instace ? gamemanager::instace->theplayer : nullptr;
    // Without a player the camera and the arrow stay where they last were.
    if (!car) return;
    const Vec3 p = car->transform().position();
    transform().setPosition({p.x, p.y + height, p.z});
    if (arrow) {
        const Vec3 f = car->transform().forward();
        // Takes the yaw from the forward vector's x and z alone, so a pitching or rolling car
        // leaves the arrow flat: forward (1, 0, 0) gives 90 degrees.
        arrow->setPositionAndRotation({p.x, p.y + 40, p.z}, Quat::euler(0, std::atan2(f.x, f.z) * kRad2Deg, 0));
    }
}

GameObject& makeMapMarker(Scene& s, const char* name, Transform* parent, float radius, Color color, float inner) {
    MeshBuilder b;
    // Large rings get more segments, as 20 straight edges would show at that size. For a ring,
    // inner must stay below radius.
    const int n = radius > 50 ? 64 : 20;
    for (int k = 0; k < n; ++k) {
        const float a0 = 2 * kPi * k / n, a1 = 2 * kPi * (k + 1) / n;
        const Vec3 o0{std::sin(a0), 0, std::cos(a0)}, o1{std::sin(a1), 0, std::cos(a1)};
        // Wound to face up.
        if (inner > 0) b.quad(o0 * inner, o0 * radius, o1 * radius, o1 * inner);
        else b.triangle({0, 0, 0}, o0 * radius, o1 * radius);
    }
    Material m = kit::glowing(color);
    m.doubleSided = true;
    GameObject& g = kit::part(s, name, parent, b.build(), {m});
    g.getComponent<MeshRenderer>()->layer = kMapLayer;
    return g;
}

CityMinimap makeCityMinimap(Scene& s, const CityPlan& p, Vec3 start) {
    CityMinimap out;
    // The player's arrow: a narrow triangle pointing along the car.
    {
        MeshBuilder b;
        b.triangle({0, 0, 9}, {5, 0, -6}, {-5, 0, -6});
        Material m = kit::glowing({1, 0.85f, 0.1f, 1});
        m.doubleSided = true;
        GameObject& arrow = kit::part(s, "map arrow", nullptr, b.build(), {m});
        arrow.getComponent<MeshRenderer>()->layer = kMapLayer;
        out.arrow = &arrow;
    }

    const float wx0 = p.corner.x - p.margin, wx1 = p.corner.x + p.spanX() + p.margin;
    const float wz0 = p.corner.z - p.margin, wz1 = p.corner.z + p.spanZ() + p.margin;
    // Block k lies between streets k and k + 1, hence hi + 1 below: blocks 2 to 4 span streets 2
    // to 5. A negative downtownLo makes the whole grid downtown.
    const int lo = std::max(0, p.downtownLo), hi = p.downtownLo < 0 ? p.blocksX - 1 : p.downtownHi;
    const float dx0 = p.streetX(lo), dx1 = p.streetX(hi + 1), dz0 = p.streetZ(lo), dz1 = p.streetZ(hi + 1);
    // The harbour is the last column of blocks and the margin beyond it. Without one, hx is the
    // east edge and the outskirts reach that far.
    const float hx = p.harbour ? p.streetX(p.blocksX - 1) : wx1;

    for (const AreaLook& look : kAreas) {
        CityAreaParts parts{look.area, &areaCamera(s, look), {}};
        parts.camera->getComponent<MinimapFollow>()->arrow = &out.arrow->transform();
        switch (look.area) {
            case CityArea::Downtown: parts.volumes.push_back(&volume(s, "area downtown", dx0, dx1, dz0, dz1)); break;
            case CityArea::Harbour:
                if (p.harbour) parts.volumes.push_back(&volume(s, "area harbour", hx, wx1, wz0, wz1));
                break;
            case CityArea::Outskirts:
                // West and east take the full depth and south and north fill the gap between them,
                // so the four meet at their edges without overlapping.
                parts.volumes.push_back(&volume(s, "area outskirts west", wx0, dx0, wz0, wz1));
                parts.volumes.push_back(&volume(s, "area outskirts east", dx1, hx, wz0, wz1));
                parts.volumes.push_back(&volume(s, "area outskirts south", dx0, dx1, wz0, dz0));
                parts.volumes.push_back(&volume(s, "area outskirts north", dx0, dx1, dz1, wz1));
                break;
        }
        out.areas.push_back(parts);
    }
    // Each area's volumes turn its camera on and the others off.
    for (CityAreaParts& a : out.areas)
        for (GameObject* v : a.volumes) {
            auto& changer = v->addComponent<freerideminimapchanger>();
            changer.myereacam = a.camera;
            for (CityAreaParts& other : out.areas)
                if (&other != &a) changer.otherereacam.push_back(other.camera);
        }
    // The area of the start point shows first.
    const bool inDowntown = start.x > dx0 && start.x < dx1 && start.z > dz0 && start.z < dz1;
    const CityArea first = inDowntown ? CityArea::Downtown : start.x > hx ? CityArea::Harbour : CityArea::Outskirts;
    // Leaves just the start area's camera active; the changers keep it so from here.
    for (CityAreaParts& a : out.areas) a.camera->setActive(a.area == first);
    return out;
}

void makeMinimapFrame(Scene& s, Transform* canvas) {
    const Color edge{0.05f, 0.06f, 0.08f, 0.95f};
    const float t = 4;
    // The bars lie just outside the map's square, and canvas y grows upwards, so offsets down from
    // the top are negative: this bar covers 100 to 104 below the top edge.
    makeCanvasPanel(s, "minimap frame top", canvas, at(kTopLeft, {kMapLeft - t, -kMapTop + t}, {kMapSide + 2 * t, t}),
                    edge, false);
    makeCanvasPanel(s, "minimap frame bottom", canvas,
                    at(kTopLeft, {kMapLeft - t, -kMapTop - kMapSide}, {kMapSide + 2 * t, t}), edge, false);
    makeCanvasPanel(s, "minimap frame left", canvas, at(kTopLeft, {kMapLeft - t, -kMapTop}, {t, kMapSide}), edge,
                    false);
    makeCanvasPanel(s, "minimap frame right", canvas, at(kTopLeft, {kMapLeft + kMapSide, -kMapTop}, {t, kMapSide}),
                    edge, false);
}

}  // namespace mivrel
