/*
 * Serves two keys in every scene: one toggles a frame counter averaged over half a second, the
 * other asks the capture service for a screenshot. The shot is written later, so its path is
 * remembered and update() looks for it among the written files before showing the message.
 * makeDesktopKeys builds the canvas, hands its texts to the behaviour and keeps the whole tree
 * across scene loads.
 */
#include "content/desktop_keys.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "content/game_text.h"
#include "content/ui_kit.h"
#include "platform/input/input_system.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene.h"
#include "platform/services/screen_capture.h"
#include "platform/ui/text.h"

namespace mivrel {

namespace {

// A key's press, once per press.
bool pressedNow(int key, bool& held) {
    // `held` carries the last state between calls, so each key needs its own flag and one call per
    // frame; a second call in the same frame would see no press.
    const bool down = Engine::get().input().isDown(InputCode::key(key));
    const bool edge = down && !held;
    held = down;
    return edge;
}

// XDG_PICTURES_DIR from ~/.config/user-dirs.dirs: a line such as
// XDG_PICTURES_DIR="$HOME/Pictures".
std::filesystem::path fromUserDirs(const std::filesystem::path& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path file =
        (config && *config ? std::filesystem::path(config) : home / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The prefix test comes first, so back() is not called on an empty line.
        if (line.rfind(key, 0) != 0 || line.back() != '"') continue;
        std::string v = line.substr(key.size(), line.size() - key.size() - 1);
        // "$HOME/Pictures" has its slash at index 5, so the rest starts at 6. The slash must go:
        // joining home with "/Pictures" would discard home, as an absolute right side replaces the
        // left.
        if (v.rfind("$HOME", 0) == 0) return home / v.substr(v.size() > 5 && v[5] == '/' ? 6 : 5);
        if (!v.empty() && v[0] == '/') return v;
    }
    return {};
}

}  // namespace

std::filesystem::path DesktopKeys::picturesDir() {
    // Only an absolute path from the environment is taken; otherwise the user-dirs file decides,
    // then the default folder.
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env == '/') return env;
    const char* h = std::getenv("HOME");
    const std::filesystem::path home = h && *h ? h : "/tmp";
    if (auto p = fromUserDirs(home); !p.empty()) return p;
    return home / "Pictures";
}

std::string DesktopKeys::screenshotName(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "mivrel-%Y-%m-%d_%H-%M-%S", &local);
    return buf;
}

void DesktopKeys::toggleFps() {
    showFps_ = !showFps_;
    // Restarting the count keeps time spent hidden out of the first reading.
    fpsTime_ = 0;
    fpsFrames_ = 0;
    if (fpsText) {
        fpsText->enabled = showFps_;
        fpsText->text = "-- fps";
    }
}

std::filesystem::path DesktopKeys::screenshot() {
    const std::filesystem::path dir = picturesDir();
    std::error_code ec;
    // With an error_code a failure does not throw, and the request is still made.
    std::filesystem::create_directories(dir, ec);
    // A second shot in the same second gets a number.
    const std::string base = screenshotName(std::time(nullptr));
    std::filesystem::path path = dir / (base + ".png");
    // Tries the suffixes -2 to -99, then stops looking.
    for (int n = 2; std::filesystem::exists(path) && n < 100; ++n)
        path = dir / (base + "-" + std::to_string(n) + ".png");
    Engine::get().capture().request(path);
    waitingFor_ = path;
    return path;
}

void DesktopKeys::update() {
    if (pressedNow(SDLK_F3, f3Held_)) toggleFps();
    if (pressedNow(SDLK_F12, f12Held_)) screenshot();

    // Unscaled time keeps the counter and the message running at real pace when game time is
    // slowed or stopped.
    const float dt = gameTime().unscaledDeltaTime;
    if (showFps_ && fpsText) {
        fpsTime_ += dt;
        ++fpsFrames_;
        if (fpsTime_ >= 0.5f) {
            // Adding 0.5 rounds to the nearest whole number: 31 frames in 0.52 s is 59.6, shown as
            // 60.
            fpsText->text = std::to_string(int(fpsFrames_ / fpsTime_ + 0.5f)) + " fps";
            fpsTime_ = 0;
            fpsFrames_ = 0;
        }
    }
    // The shot is written after the frame that asked for it is drawn.
    if (!waitingFor_.empty()) {
        // The written list is checked before hasPending(), since a finished shot is no longer
        // pending and would otherwise be dropped without a message.
        const auto& written = Engine::get().capture().written();
        if (std::find(written.begin(), written.end(), waitingFor_) != written.end()) {
            if (toast) {
                toast->text = gameText("Screenshot saved: ",
                                       "\u062D\u064F\u0641\u0638\u062A \u0627\u0644\u0635\u0648\u0631\u0629: ") +
                              waitingFor_.string();
                if (toastPanel) toastPanel->setActive(true);
            }
            toastLeft_ = kToastSeconds;
            waitingFor_.clear();
        } else if (!Engine::get().capture().hasPending()) {
            waitingFor_.clear();  // nothing drew it (no window): nothing to say
        }
    }
    if (toastLeft_ > 0) {
        toastLeft_ -= dt;
        if (toastLeft_ <= 0 && toastPanel) toastPanel->setActive(false);
    }
}

DesktopKeys& makeDesktopKeys(Scene& s) {
    // The high order places this canvas above the driving HUD, whose default is 10.
    GameObject& canvas = makeCanvas(s, "desktop keys", 1000);
    auto& keys = canvas.addComponent<DesktopKeys>();
    GameObject& fps = makeText(s, "fps", &canvas.transform(), at(kTopLeft, {8, -96}, {160, 30}), "", 22,
                               uicolors::kAccent, TextAlign::MiddleLeft);
    keys.fpsText = fps.getComponent<Text>();
    keys.fpsText->enabled = false;
    GameObject& panel = makeCanvasPanel(s, "toast", &canvas.transform(), at(kTop, {0, -100}, {1100, 48}));
    panel.getComponent<UiImage>()->raycastTarget = false;  // never in the way of a click
    GameObject& toast = makeText(s, "message", &panel.transform(), stretch(8, 0, 8, 0), "", 22, uicolors::kText);
    keys.toast = toast.getComponent<Text>();
    keys.toastPanel = &panel;
    panel.setActive(false);
    canvas.dontDestroyOnLoad();  // with everything under it
    return keys;
}

}  // namespace mivrel
