/*
 * Ties scene names to the functions that build them, and gives the scene manager a step that
 * paints the textures in sight when a scene opens. A scene can be opened by name only if it is
 * entered here, so a new builder needs its own line.
 */
#include "content/game_content.h"

#include "content/scenes/scenes.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_components.h"

namespace mivrel {

namespace {

// The looks a scene shows from its first frame, painted while the scene is
// made in the background (the rest of the game's looks wait to be drawn).
void paintShownTextures(Scene& s) {
    for (const auto& obj : s.objects()) {
        // An object that is off, itself or through a parent, is skipped with its textures; player
        // cars still waiting inactive cost nothing here.
        if (!obj->activeInHierarchy()) continue;
        for (MeshRenderer* r : obj->getComponents<MeshRenderer>())
            for (Material& m : r->materials)
                if (m.mainTexture) m.mainTexture->painted();
        for (UiImage* img : obj->getComponents<UiImage>())
            if (img->texture) img->texture->painted();
    }
}

}  // namespace

// useFirstScene registers kStartupScene again with its own builder, so it counts on this having
// run before it.
void registerGameScenes(SceneManager& scenes) {
    scenes.setBackgroundPreparation(paintShownTextures);
    scenes.registerScene(kStartupScene, buildStartup);
    scenes.registerScene(kLoadingScene, buildLoading);
    scenes.registerScene("mainmenu", buildMainMenu);
    scenes.registerScene("testcircuit", buildTestCircuit);
    scenes.registerScene("garage", buildGarage);
    scenes.registerScene("playground", buildPlayground);
    scenes.registerScene("carshowcase", buildCarShowcase);
    scenes.registerScene("freeride1", buildFreeride1);
    scenes.registerScene("parkingtest", buildParkingtest);
    scenes.registerScene("truckstest", buildTruckstest);
    scenes.registerScene("stunttest", buildStunttest);
    scenes.registerScene("track1", buildTrack1);
    scenes.registerScene("track2", buildTrack2);
    scenes.registerScene("track3", buildTrack3);
    scenes.registerScene("track4", buildTrack4);
    scenes.registerScene("cellectscene", buildCellectScene);
    scenes.registerScene("transitscene", buildTransitScene);
}

}  // namespace mivrel
