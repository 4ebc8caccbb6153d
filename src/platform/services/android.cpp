/*
 * Carries out phone-style requests on a desktop by passing them to replaceable function objects,
 * which the constructor fills with working defaults. Intents are small ordered lists of typed
 * extras; starting one records it, and a shared image file also goes to the picture opener, which
 * launches a viewer as a separate process. An opener set to empty turns its action off.
 */
#include "platform/services/android.h"

#include <fcntl.h>
#include <SDL_misc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/screen_capture.h"

// POSIX leaves this declaration to the program; it hands the game's environment on to the child.
extern char** environ;

namespace mivrel {

// -------------------------------------------------------------------- Uri

std::string Uri::scheme() const {
    auto colon = text_.find(':');
    return colon == std::string::npos ? std::string() : text_.substr(0, colon);
}

// ----------------------------------------------------------------- Intent

void Intent::put(const std::string& key, Value v) {
    for (auto& e : extras_)
        if (e.key == key) {
            e.value = std::move(v);
            return;
        }
    extras_.push_back({key, std::move(v)});
}

const std::string* Intent::stringExtra(const std::string& key) const {
    // get_if yields nullptr when the key holds the other kind. The result points into extras_, so
    // a later putExtra() can invalidate it.
    for (auto& e : extras_)
        if (e.key == key) return std::get_if<std::string>(&e.value);
    return nullptr;
}

const Uri* Intent::uriExtra(const std::string& key) const {
    for (auto& e : extras_)
        if (e.key == key) return std::get_if<Uri>(&e.value);
    return nullptr;
}

// -------------------------------------------------------- detached launch

bool launchDetached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> owned;
    owned.reserve(args.size() + 1);
    owned.push_back(program);
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings in owned, so owned must stay unchanged from here until the
    // spawn. The program name goes first, by convention, and a null pointer must end the list.
    for (auto& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The viewer's chatter stays out of the game's own output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The error number is the return value itself; errno is not the place to look.
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // Reaped when it ends, so no zombie is left behind; nobody waits for it.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, so EINTR tries again; any other error ends the thread.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

// --------------------------------------------------------- the desktop

class DesktopPlatform::DesktopActivity : public Activity {
public:
    explicit DesktopActivity(DesktopPlatform& p) : platform_(p) {}

    void startActivity(const Intent& intent) override {
        // Recorded before the checks below, so intents that open nothing are listed too.
        platform_.sent_.push_back(intent);
        // A shared picture is shown with the desktop's viewer, as the
        // receiving app would show it on a phone.
        if (intent.action() != Intent::ACTION_SEND || intent.type().rfind("image/", 0) != 0) return;
        const Uri* stream = intent.uriExtra(Intent::EXTRA_STREAM);
        if (!stream || stream->scheme() != "file") return;
        std::string path = stream->toString().substr(std::string("file://").size());
        if (path.empty() || !platform_.pictureOpener) return;
        platform_.pictureOpener(path);
    }

private:
    DesktopPlatform& platform_;
};

// The platform is still being built here; the activity only stores the reference and uses it
// later.
DesktopPlatform::DesktopPlatform() : activity_(std::make_unique<DesktopActivity>(*this)) {
    urlOpener = [](const std::string& url) { SDL_OpenURL(url.c_str()); };  // failure is silent
    screenCapturer = [](const std::string& path) { Engine::get().capture().request(path); };
    pictureOpener = [](const std::string& path) { launchDetached("xdg-open", {path}); };
}

// Defined here because destroying activity_ needs the complete DesktopActivity, which the header
// only declares.
DesktopPlatform::~DesktopPlatform() = default;

void DesktopPlatform::openURL(const std::string& url) {
    if (urlOpener) urlOpener(url);
}

void DesktopPlatform::captureScreenshot(const std::string& filename) {
    if (!Engine::exists() || !screenCapturer) return;
    std::error_code ec;
    // The error code keeps a failure from throwing; the capture is requested regardless.
    std::filesystem::create_directories(Engine::get().dataDir(), ec);
    screenCapturer(Engine::get().persistentDataPath() + "/" + filename);
}

Activity& DesktopPlatform::currentActivity() { return *activity_; }

void DesktopPlatform::quit() {
    if (Engine::exists()) Engine::get().requestQuit();
}

void DesktopPlatform::logLine(const std::string& text) { Log::line(text); }

}  // namespace mivrel
