// Keys every desktop game has, in every scene: F3 shows and hides a
// frames-per-second counter; F12 writes a screenshot as a PNG into the
// player's pictures folder ($XDG_PICTURES_DIR, the pictures folder of
// ~/.config/user-dirs.dirs, else ~/Pictures), named by date and time, and
// says on screen where it went. Lives for the whole run.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/scene/behaviour.h"

namespace mivrel {

class Scene;
class Text;

class DesktopKeys : public Behaviour {
public:
    static constexpr float kToastSeconds = 3.5f;

    Text* fpsText = nullptr;
    Text* toast = nullptr;
    GameObject* toastPanel = nullptr;  // shown while the message is

    bool fpsShown() const { return showFps_; }
    void toggleFps();
    // Asks for a screenshot of this frame; the path it will have.
    std::filesystem::path screenshot();

    void update() override;

    // Where screenshots go, and the name of one taken at `when` (local time).
    static std::filesystem::path picturesDir();
    static std::string screenshotName(std::time_t when);

private:
    bool showFps_ = false;
    bool f3Held_ = false, f12Held_ = false;
    float fpsTime_ = 0;
    int fpsFrames_ = 0;
    std::filesystem::path waitingFor_;
    float toastLeft_ = 0;
};

// The run-long object with its own canvas (start-up scene).
DesktopKeys& makeDesktopKeys(Scene& s);

}  // namespace mivrel
