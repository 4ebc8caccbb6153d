#include "content/game_content.h"

#include "content/scenes/scenes.h"
#include "platform/scene/engine.h"

namespace mivrel {

void registerGameScenes(SceneManager& scenes) {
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
