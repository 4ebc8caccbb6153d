// The driving playground: open ground, a few obstacles and ramps, one car.
#include "content/scenes/scenes.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"

namespace mivrel {

void buildPlayground(Scene& s) {
    GameObject& env = s.createObject("environment");
    auto& e = env.addComponent<Environment>();
    e.sky = &e.skyMaterial;

    GameObject& sun = s.createObject("sun");
    sun.addComponent<Light>();
    sun.transform().setEulerAngles({50, -30, 0});

    GameObject& ground = s.createObject("ground");
    {
        MeshBuilder b;
        b.box({0, -0.5f, 0}, {400, 1, 400}, BoxUv::tiled(4));
        auto& r = ground.addComponent<MeshRenderer>();
        r.mesh = b.build();
        Material m;
        m.color = {0.45f, 0.6f, 0.35f, 1};
        r.materials = {m};
        r.isStatic = true;
    }
    const Color colours[] = {{0.8f, 0.2f, 0.2f, 1}, {0.2f, 0.4f, 0.8f, 1}, {0.9f, 0.8f, 0.2f, 1}};
    for (int i = 0; i < 9; ++i) {
        GameObject& box = s.createObject("crate" + std::to_string(i));
        MeshBuilder b;
        b.box({0, 1, 0}, {2, 2, 2});
        auto& r = box.addComponent<MeshRenderer>();
        r.mesh = b.build();
        Material m;
        m.color = colours[i % 3];
        r.materials = {m};
        r.isStatic = true;
        box.transform().setPosition({-12.0f + 3 * i, 0, 20.0f + (i % 2) * 4});
    }
    GameObject& ramp = s.createObject("ramp");
    {
        MeshBuilder b;
        b.wedge({0, 1, 0}, {6, 2, 10});
        auto& r = ramp.addComponent<MeshRenderer>();
        r.mesh = b.build();
        Material m;
        m.color = {0.6f, 0.6f, 0.62f, 1};
        r.materials = {m};
        ramp.transform().setPosition({0, 0, 40});
    }
    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& c = cam.addComponent<Camera>();
    c.isMain = true;
    cam.transform().setPosition({0, 6, -10});
    cam.transform().lookAt({0, 1, 20});
}

}  // namespace mivrel
