// mivrel: the game's command line.
//
//   mivrel [--headless] [--data-dir DIR] [--lang en|ar] [--seconds S | --frames N]
//          [--frame-time T] [--trace] [--log FILE] [--scene NAME] [--screenshot PATH] [--demo]
//          [--quit-at-menu]
//   mivrel --dump-save FILE
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "content/ads_cards.h"
#include "content/demo.h"
#include "content/first_scene.h"
#include "content/game_content.h"
#include "platform/app/headless.h"
#include "platform/app/window_app.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/core/startup_clock.h"
#include "platform/scene/engine.h"
#include "platform/services/system_language.h"
#include "platform/storage/file_util.h"
#include "platform/storage/settings_store.h"
#include "progress/save_dump.h"

using namespace mivrel;

namespace {

constexpr const char* kUsage =
    "usage: mivrel [--headless] [--data-dir DIR] [--lang en|ar] [--seconds S | --frames N] "
    "[--frame-time T] [--trace] [--log FILE] [--scene NAME] [--screenshot PATH] [--demo] [--quit-at-menu] "
    "| --dump-save FILE";

struct CommandLine {
    RunOptions run;
    std::filesystem::path dataDir;
    std::string lang;  // empty: the system's
    std::string scene;
    std::string dumpSave;
    std::filesystem::path logFile;
    bool trace = false;
    bool demo = false;
};

int usage() {
    Log::error(kUsage);
    return 2;
}

// A run whose length in frames the game can count (see kMaxRunFrames).
bool runLengthCountable(const RunOptions& run) {
    if (run.frames && *run.frames > kMaxRunFrames) return false;
    if (!run.seconds) return true;
    // Window runs on the real clock count seconds, not frames; the same
    // limit holds for them so that no run length means two things.
    return framesInSeconds(*run.seconds, run.frameTime.value_or(kDefaultHeadlessFrameTime)).has_value();
}

bool parseNumber(const char* s, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end && end != s && *end == '\0' && std::isfinite(out);
}

// Returns false on a wrong command line.
bool parse(int argc, char** argv, CommandLine& cl) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char*& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        double d = 0;
        if (a == "--headless") {
            cl.run.headless = true;
        } else if (a == "--trace") {
            cl.trace = true;
        } else if (a == "--log") {
            if (!value(v) || !*v) return false;
            cl.logFile = v;
        } else if (a == "--demo") {
            cl.demo = true;
        } else if (a == "--quit-at-menu") {
            // Ends the run once the first main-menu frame is on the screen:
            // how long a start takes, timed from outside.
            cl.run.quitWhenShown = "mainmenu";
        } else if (a == "--data-dir") {
            if (!value(v) || !*v) return false;
            cl.dataDir = v;
        } else if (a == "--lang") {
            if (!value(v)) return false;
            cl.lang = v;
            if (cl.lang != "en" && cl.lang != "ar") return false;
        } else if (a == "--seconds") {
            if (!value(v) || !parseNumber(v, d) || d < 0 || cl.run.frames) return false;
            cl.run.seconds = d;
        } else if (a == "--frames") {
            if (!value(v) || !parseNumber(v, d) || d < 0 || d != std::floor(d) || cl.run.seconds) return false;
            if (d > double(kMaxRunFrames)) return false;  // before the cast, which could not hold it
            cl.run.frames = static_cast<uint64_t>(d);
        } else if (a == "--frame-time") {
            if (!value(v) || !parseNumber(v, d) || d <= 0 || d > 10) return false;
            // A value too small for a float is no frame time at all.
            if (!(static_cast<float>(d) > 0)) return false;
            cl.run.frameTime = static_cast<float>(d);
        } else if (a == "--scene") {
            if (!value(v) || !*v) return false;
            cl.scene = v;
        } else if (a == "--screenshot") {
            if (!value(v) || !*v) return false;
            cl.run.screenshotPath = v;
        } else if (a == "--dump-save") {
            if (!value(v) || !*v) return false;
            cl.dumpSave = v;
        } else {
            return false;
        }
    }
    if (!cl.dumpSave.empty() && argc != 3) return false;  // --dump-save stands alone
    return runLengthCountable(cl.run);
}

}  // namespace

int main(int argc, char** argv) {
    CommandLine cl;
    if (!parse(argc, argv, cl)) return usage();

    if (!cl.dumpSave.empty()) {
        SaveDump d = dumpSaveFile(cl.dumpSave);
        std::fwrite(d.text.data(), 1, d.text.size(), stdout);
        return d.exitCode;
    }

    Trace::enable(cl.trace);
    Log::showDiagnostics(cl.trace);
    startup::mark("main");
    if (!cl.logFile.empty() && !Log::toFile(cl.logFile)) {
        Log::error("mivrel: cannot write the log " + cl.logFile.string());
        return usage();
    }
    // The demo plays on progress of its own: a fresh directory, removed
    // when it ends, unless one is named.
    std::filesystem::path demoDir;
    if (cl.demo && cl.dataDir.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "mivrel-demo-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            Log::error("mivrel: no temporary directory for the demo");
            return 1;
        }
        demoDir = pattern;
        // The save file sits beside the data directory (its name is put
        // straight after the directory's path): both inside the temporary one.
        cl.dataDir = demoDir / "files";
    }
    struct RemoveDemoDir {
        std::filesystem::path dir;
        ~RemoveDemoDir() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } removeDemoDir{demoDir};
    if (cl.dataDir.empty()) cl.dataDir = defaultDataDir();

    Engine engine(cl.dataDir);
    registerGameScenes(engine.scenes());
    installHouseAdvertising();  // the game's own adverts: no network, no account
    startup::mark("engine and scenes registered");
    if (!cl.scene.empty() && !engine.scenes().hasScene(cl.scene)) {
        Log::error("mivrel: no scene named " + cl.scene);
        return usage();
    }
    if (!cl.scene.empty() && !canBeFirstScene(cl.scene)) {
        Log::error("mivrel: every start passes through " + cl.scene + "; --scene names the scene to open after it");
        return usage();
    }
    // The language object reads this when the start-up scene creates it.
    if (!cl.lang.empty()) setSystemLanguageOverride(cl.lang);
    if (!cl.scene.empty() && !cl.demo) useFirstScene(engine.scenes(), cl.scene);
    const DemoResult* demo = cl.demo ? &installDemo(engine.scenes(), cl.scene) : nullptr;
    // The demo runs to its end; a stuck one gives up after a long while.
    if (demo && !cl.run.seconds && !cl.run.frames) cl.run.seconds = 1800.0;

    // A window where there is a display; headless when asked or when no
    // window can be opened.
    std::unique_ptr<WindowApp> window;
    if (!cl.run.headless) {
        std::string why;
        window = WindowApp::open("Mivrel", 1280, 720, &why);
        if (!window) Log::diagnostic("mivrel: " + why + "; running headless");
    }
    if (!window && !cl.run.screenshotPath.empty()) {
        // Nothing is drawn without a window: say so at once rather than
        // after a run that cannot give the picture.
        Log::error("mivrel: no screenshot without a window");
        return 1;
    }
    if (!window) AudioSystem::init(false);
    engine.scenes().openNow(kStartupScene);
    startup::mark("start-up scene open");

    if (window) {
        window->run(engine, cl.run);
        if (!cl.run.quitWhenShown.empty() && engine.scenes().activeSceneName() == cl.run.quitWhenShown) {
            // The menu is on the screen: what the run was for. The settings
            // are written out and the process ends without taking the
            // window, the renderer and the scenes apart, which would be
            // counted in a start's time from outside.
            engine.settings().flush();
            startup::mark("quit at the menu");
            std::fflush(nullptr);
            std::_Exit(0);
        }
        if (!cl.run.screenshotPath.empty() && !window->screenshotWritten()) {
            Log::error("mivrel: could not write the screenshot " + cl.run.screenshotPath);
            return 1;
        }
        return 0;
    }
    // Headless runs without a limit play a short demo.
    if (!cl.run.seconds && !cl.run.frames) cl.run.seconds = 10.0;
    runHeadless(engine, cl.run);
    if (demo && !demo->finished) {
        Log::error("mivrel: the demo did not reach its end");
        return 1;
    }
    return 0;
}
