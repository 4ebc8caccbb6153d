// Bakes the city's navigation mesh at build time: `mivrel_navmesh FILE`
// opens the city "freeride1" headless, as the game does, builds its mesh
// from the scene's own static colliders and writes it to FILE, which the
// city then loads whole instead of making its tiles while it runs.
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "content/game_content.h"
#include "content/scenes/scenes.h"
#include "platform/scene/engine.h"
#include "platform/vehicle/nav_mesh.h"

using namespace mivrel;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    std::random_device rd;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("mivrel-navmesh-" + std::to_string(rd()));
    int status = 1;
    {
        Engine engine(root / "files");
        registerGameScenes(engine.scenes());
        engine.scenes().openNow(kStartupScene);
        for (int i = 0; i < 20 && engine.scenes().activeSceneName() != "mainmenu"; ++i) engine.frame(1.0f / 60);
        engine.scenes().openNow("freeride1");
        NavMesh& mesh = engine.scene().module<NavMesh>();
        if (mesh.bake(argv[1])) {
            std::printf("%s: %d tiles, %d polygons, fingerprint %016llx, %.2f s\n", argv[1], mesh.tileCount(),
                        mesh.polygonCount(), static_cast<unsigned long long>(mesh.fingerprint()), mesh.buildSeconds());
            status = 0;
        } else {
            std::fprintf(stderr, "%s: the city's navigation mesh could not be baked\n", argv[1]);
        }
        engine.scenes().unloadAll();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return status;
}
