// The car showcase: the ten car models side by side, each in another colour,
// with other tyres and styles; for looking at the models (not part of the
// game's flow).
#include "content/models/car_models.h"
#include "content/models/model_kit.h"
#include "content/scenes/scenes.h"
#include "content/textures/car_textures.h"
#include "content/textures/world_textures.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"

namespace mivrel {

void buildCarShowcase(Scene& s) {
    GameObject& envObj = s.createObject("environment");
    auto& env = envObj.addComponent<Environment>();
    env.skyMaterial.mainTexture = skyTexture();
    env.sky = &env.skyMaterial;
    env.fogStart = 120;
    env.fogEnd = 500;

    GameObject& sun = s.createObject("sun");
    sun.addComponent<Light>();
    sun.transform().setEulerAngles({48, 210, 0});

    MeshBuilder ground;
    ground.box({0, -0.05f, 0}, {200, 0.1f, 200}, BoxUv::tiled(4));
    kit::part(s, "floor", nullptr, ground.build(), {kit::matte({1, 1, 1, 1}, concreteTexture())}, true);

    // Two rows of five, nose towards the camera, a little turned.
    for (int i = 0; i < kCarModelCount; ++i) {
        GameObject& car = makeCarModel(s, i);
        const int row = i / 5, col = i % 5;
        car.transform().setPosition({(col - 2) * 3.4f, 0, row * 7.0f});
        car.transform().setEulerAngles({0, 200 + col * 8.f, 0});
        const CarModelInfo& info = carModelInfo(i);
        if (info.takesColor) {
            auto* body = car.transform().find("body")->gameObject().getComponent<MeshRenderer>();
            body->materials[0].mainTexture = carColorTextures(i)[(i * 2 + 1) % kCarColorCount];
            if (info.takesStyle) body->materials[1].mainTexture = styleTextures()[(i * 3 + 1) % kStyleCount];
            for (const char* w : {"wheelFL", "wheelFR", "wheelRL", "wheelRR"})
                car.transform().find(w)->gameObject().getComponent<MeshRenderer>()->materials[0].mainTexture =
                    tyreTextures()[(i * 2 + 3) % kTyreCount];
        }
    }

    GameObject& cam = s.createObject("Main Camera");
    cam.setTag("MainCamera");
    auto& c = cam.addComponent<Camera>();
    c.isMain = true;
    c.fieldOfView = 50;
    cam.transform().setPosition({0, 5.5f, -10.5f});
    cam.transform().lookAt({0, 0.4f, 4.5f});
}

}  // namespace mivrel
