// Pictures of the same moment drawn at each render scale and stretch of the
// 3D view, for judging them side by side: the main menu, the garage, the
// city behind the car at the chase distance and the driving playground. A
// developer's tool, not built by default:
//
//   cmake --build BUILD --target mivrel_stretch_shots
//   xvfb-run -s "-screen 0 1280x720x24" BUILD/mivrel_stretch_shots OUTDIR en|ar
//
// writes OUTDIR/<scene>_<scale><s|n|d>_<lang>.png: s smoothed, n nearest
// texel (sharp), d drawn straight into the window (full scale).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "content/game_content.h"
#include "platform/app/window_app.h"
#include "platform/render/gl_renderer.h"
#include "platform/scene/engine.h"
#include "platform/services/system_language.h"

using namespace mivrel;

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[2]) != "en" && std::string(argv[2]) != "ar")) {
        std::fprintf(stderr, "usage: %s OUTDIR en|ar\n", argv[0]);
        return 2;
    }
    std::random_device rd;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("mivrel-stretch-shots-" + std::to_string(rd()));
    const std::filesystem::path out = argv[1];
    const std::string lang = argv[2];
    std::filesystem::create_directories(out);
    int failed = 0;
    {
        Engine engine(root / "files");
        registerGameScenes(engine.scenes());
        setSystemLanguageOverride(lang);
        std::string why;
        std::unique_ptr<WindowApp> app = WindowApp::open("Mivrel", 1280, 720, &why);
        if (!app) {
            std::fprintf(stderr, "%s: %s\n", argv[0], why.c_str());
            return 1;
        }
        app->setAdaptiveScale(false);
        auto frames = [&](int n, float dt) {
            for (int i = 0; i < n; ++i) app->frame(engine, dt);
        };
        engine.scenes().openNow(kStartupScene);
        for (int i = 0; i < 60 && engine.scenes().activeSceneName() != "mainmenu"; ++i) frames(1, 1.0f / 60);
        using Stretch = GlRenderer::ViewStretch;
        const struct {
            const char* name;
            float scale;
            Stretch stretch;
        } ways[] = {
            {"060s", 0.6f, Stretch::kSmooth}, {"060n", 0.6f, Stretch::kSharp},  {"050n", 0.5f, Stretch::kSharp},
            {"050s", 0.5f, Stretch::kSmooth}, {"040s", 0.4f, Stretch::kSmooth}, {"033n", 1.0f / 3, Stretch::kSharp},
            {"100d", 1.0f, Stretch::kAuto},
        };
        for (const char* scene : {"mainmenu", "garage", "freeride1", "playground"}) {
            engine.scenes().openNow(scene);
            frames(90, 1.0f / 60);  // the camera takes up the car, the menu settles
            for (const auto& way : ways) {
                app->renderer().setRenderScale(way.scale);
                app->renderer().setViewStretch(way.stretch);
                // Frames that hardly move the game on: the same moment in every picture.
                frames(2, 1e-5f);
                const std::string path = (out / (std::string(scene) + "_" + way.name + "_" + lang + ".png")).string();
                app->frame(engine, 1e-5f, path);
                if (!app->screenshotWritten()) ++failed;
                std::printf("%s\n", path.c_str());
            }
        }
        engine.scenes().unloadAll();
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return failed ? 1 : 0;
}
