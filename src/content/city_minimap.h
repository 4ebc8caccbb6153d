// The city's minimap: one top-down camera per area of the city, drawn in a
// small square at the top left of the screen and following the player's
// car, north up; the trigger volumes of the three areas switch between
// them. Markers on the map layer (the player's arrow, the police marker and
// its escape ring, the mission flags, the taxi destination) are drawn by
// the minimap cameras only.
#pragma once

#include <vector>

#include "content/city.h"
#include "platform/scene/behaviour.h"
#include "platform/ui/text.h"

namespace mivrel {

class Camera;
class GameObject;
class Scene;
class Transform;

inline constexpr int kMapLayer = 30;
inline constexpr uint32_t kMapLayerBit = 1u << kMapLayer;

// Keeps its camera over the player's car and the map arrow on it.
class MinimapFollow : public Behaviour {
public:
    float height = 220;          // metres above the ground
    Transform* arrow = nullptr;  // the player's arrow on the map

    void lateUpdate() override;
};

struct CityAreaParts {
    CityArea area;
    GameObject* camera = nullptr;      // the area's minimap camera
    std::vector<GameObject*> volumes;  // its trigger volumes
};

struct CityMinimap {
    std::vector<CityAreaParts> areas;  // downtown, outskirts, harbour
    GameObject* arrow = nullptr;
};

// The three areas' cameras and volumes, with the area of `start` showing.
CityMinimap makeCityMinimap(Scene& s, const CityPlan& plan, Vec3 start);

// A flat disc (or ring, inner > 0) on the map layer, seen from above.
GameObject& makeMapMarker(Scene& s, const char* name, Transform* parent, float radius, Color color, float inner = 0);

// The frame drawn round the minimap on the HUD canvas.
void makeMinimapFrame(Scene& s, Transform* canvas);

}  // namespace mivrel
