#include "content/models/model_kit.h"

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

}  // namespace mivrel::kit
