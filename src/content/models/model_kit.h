// Helpers the model builders share: the common materials and putting a
// mesh with its materials on an object.
#pragma once

#include <string>
#include <vector>

#include "platform/render/mesh_builder.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"

namespace mivrel::kit {

Material matte(Color c, Texture tex = nullptr);
Material glossy(Color c, float specular, Texture tex = nullptr);
Material glowing(Color c, Texture tex = nullptr);  // unlit
Material glass(Color tint, float alpha);           // see-through
Material decal(Texture tex);                       // cut out by the texture's alpha
Material beam(Color c, Texture tex, float alpha);  // unlit, see-through, both sides

constexpr Color rgb(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1}; }

// Adds a renderer with `mesh` and `materials` to `obj` and returns it.
MeshRenderer& addRenderer(GameObject& obj, MeshPtr mesh, std::vector<Material> materials, bool isStatic = false);
// A child object with a renderer.
GameObject& part(Scene& s, const std::string& name, Transform* parent, MeshPtr mesh, std::vector<Material> materials,
                 bool isStatic = false);

// Lamps on a vehicle's tail that a script lights (brake and reversing
// lamps): an inactive object `name` under `parent` with a bright lens and a
// glow facing backwards (-z) at each of the two `lamps` points. `inner`
// puts the lens on the inner part of each lamp (reversing lamps).
GameObject& rearLamps(Scene& s, Transform* parent, const std::string& name, const Vec3 (&lamps)[2], Color c,
                      Vec2 glowHalf, bool inner);

}  // namespace mivrel::kit
