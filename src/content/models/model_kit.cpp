/*
 * Supplies the material presets and the steps that turn a mesh into a scene object. glossy and
 * glowing start from matte and change one field, while glass, decal and beam fill a fresh
 * material. part creates the object and leaves the renderer to addRenderer; rearLamps uses part
 * twice below an object that starts inactive.
 */
#include "content/models/model_kit.h"

#include "content/textures/world_textures.h"
#include "platform/render/mesh_builder.h"
#include "platform/scene/scene.h"

namespace mivrel::kit {

Material matte(Color c, Texture tex) {
    Material m;
    m.color = c;
    m.mainTexture = std::move(tex);
    return m;
}

Material glossy(Color c, float specular, Texture tex) {
    Material m = matte(c, std::move(tex));
    m.specular = specular;
    return m;
}

Material glowing(Color c, Texture tex) {
    Material m = matte(c, std::move(tex));
    m.unlit = true;
    return m;
}

// The tint's own alpha is dropped; `alpha` alone sets how much shows through.
Material glass(Color tint, float alpha) {
    Material m;
    m.color = {tint.r, tint.g, tint.b, alpha};
    m.transparent = true;
    m.specular = 1.0f;
    return m;
}

Material decal(Texture tex) {
    Material m;
    m.mainTexture = std::move(tex);
    m.alphaCutout = true;
    m.specular = 0.5f;
    return m;
}

Material beam(Color c, Texture tex, float alpha) {
    Material m;
    m.color = {c.r, c.g, c.b, alpha};
    m.mainTexture = std::move(tex);
    m.unlit = true;
    m.transparent = true;
    m.doubleSided = true;
    return m;
}

MeshRenderer& addRenderer(GameObject& obj, MeshPtr mesh, std::vector<Material> materials, bool isStatic) {
    auto& r = obj.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.materials = std::move(materials);
    r.isStatic = isStatic;
    return r;
}

GameObject& part(Scene& s, const std::string& name, Transform* parent, MeshPtr mesh, std::vector<Material> materials,
                 bool isStatic) {
    GameObject& g = s.createObject(name, parent);
    addRenderer(g, std::move(mesh), std::move(materials), isStatic);
    return g;
}

GameObject& rearLamps(Scene& s, Transform* parent, const std::string& name, const Vec3 (&lamps)[2], Color c,
                      Vec2 glowHalf, bool inner) {
    GameObject& g = s.createObject(name, parent);
    MeshBuilder lens, glow;
    for (const Vec3& p : lamps) {
        // With `inner`, a lamp moves 12% of its x towards the middle, whichever side it is on:
        // 0.95 becomes 0.836 and -0.95 becomes -0.836. The z offset carries the lens clear of the
        // lamp body's back face.
        const Vec3 at = p + Vec3{inner ? -p.x * 0.12f : 0, 0, -0.035f};
        const float w = inner ? 0.12f : 0.18f, h = 0.065f;
        lens.quad({at.x + w, at.y - h, at.z}, {at.x + w, at.y + h, at.z}, {at.x - w, at.y + h, at.z},
                  {at.x - w, at.y - h, at.z});
        // The glow lies 2 cm further back than the lens, so the two do not share a depth.
        glow.quad(
            {at.x + glowHalf.x, at.y - glowHalf.y, at.z - 0.02f}, {at.x + glowHalf.x, at.y + glowHalf.y, at.z - 0.02f},
            {at.x - glowHalf.x, at.y + glowHalf.y, at.z - 0.02f}, {at.x - glowHalf.x, at.y - glowHalf.y, at.z - 0.02f});
    }
    part(s, "lens", &g.transform(), lens.build(), {glowing(c)});
    part(s, "glow", &g.transform(), glow.build(), {beam(c, glowTexture(), 0.75f)});
    // Both lamps hang under this one object, so a script switches the pair together.
    g.setActive(false);
    return g;
}

}  // namespace mivrel::kit
