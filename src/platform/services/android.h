// The device's own services, as the game asks for them on a phone: open a
// link, capture the screen to a file, send an intent with extras from the
// current activity, quit, write a log line, and tell whether the game runs
// in the development environment instead of on a device.
//
// On the desktop (DesktopPlatform) a link goes to SDL_OpenURL, the capture
// is made by the renderer after the frame is drawn, and an intent is kept in
// a list; a shared picture is opened with the desktop's picture viewer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace mivrel {

// A link, as android.net.Uri holds it.
class Uri {
public:
    static Uri parse(const std::string& text) { return Uri(text); }
    const std::string& toString() const { return text_; }
    std::string scheme() const;
    bool operator==(const Uri&) const = default;

private:
    explicit Uri(std::string t) : text_(std::move(t)) {}
    std::string text_;
};

// A message to other apps, as android.content.Intent holds it.
class Intent {
public:
    static constexpr const char* ACTION_SEND = "android.intent.action.SEND";
    static constexpr const char* EXTRA_STREAM = "android.intent.extra.STREAM";
    static constexpr const char* EXTRA_TEXT = "android.intent.extra.TEXT";
    static constexpr const char* EXTRA_SUBJECT = "android.intent.extra.SUBJECT";

    using Value = std::variant<std::string, Uri>;
    struct Extra {
        std::string key;
        Value value;
    };

    void setAction(const std::string& action) { action_ = action; }
    // A key put twice keeps its place and takes the new value.
    void putExtra(const std::string& key, const std::string& value) { put(key, value); }
    void putExtra(const std::string& key, const char* value) { put(key, std::string(value)); }
    void putExtra(const std::string& key, const Uri& value) { put(key, value); }
    void setType(const std::string& type) { type_ = type; }

    const std::string& action() const { return action_; }
    const std::string& type() const { return type_; }
    const std::vector<Extra>& extras() const { return extras_; }
    // The extra under `key` if it is of that kind; nullptr otherwise.
    const std::string* stringExtra(const std::string& key) const;
    const Uri* uriExtra(const std::string& key) const;

private:
    void put(const std::string& key, Value v);
    std::string action_;
    std::string type_;
    std::vector<Extra> extras_;
};

// The activity the game runs in.
class Activity {
public:
    virtual ~Activity() = default;
    // Hands the intent to the system; the game is not told what became of it.
    virtual void startActivity(const Intent& intent) = 0;
};

class AndroidPlatform {
public:
    virtual ~AndroidPlatform() = default;

    // Opens the link with whatever the device has for it; a failure is silent.
    virtual void openURL(const std::string& url) = 0;
    // Writes the screen, once the current frame is drawn, as a PNG named
    // `filename` in the persistent data directory.
    virtual void captureScreenshot(const std::string& filename) = 0;
    virtual Activity& currentActivity() = 0;
    // Ends the application at once (no save).
    virtual void quit() = 0;
    virtual void logLine(const std::string& text) = 0;
    virtual bool isEditor() const = 0;
    // The installed platform is the engine's: Engine::platform(), changed
    // with Engine::installPlatform (the desktop one until then).
};

class DesktopPlatform : public AndroidPlatform {
public:
    DesktopPlatform();
    ~DesktopPlatform() override;

    void openURL(const std::string& url) override;
    void captureScreenshot(const std::string& filename) override;
    Activity& currentActivity() override;
    void quit() override;
    void logLine(const std::string& text) override;
    bool isEditor() const override { return false; }

    // How the desktop does the work; tests replace them with recorders.
    std::function<void(const std::string& url)> urlOpener;        // SDL_OpenURL
    std::function<void(const std::string& path)> screenCapturer;  // the renderer, after drawing
    std::function<void(const std::string& path)> pictureOpener;   // the desktop's picture viewer

    // Every intent started, in order.
    const std::vector<Intent>& sentIntents() const { return sent_; }

private:
    class DesktopActivity;
    std::unique_ptr<DesktopActivity> activity_;
    std::vector<Intent> sent_;
};

// Starts `program` (looked up on PATH) with `args`, each handed over as one
// argument as it stands: no shell sees them. Does not wait for it; the child
// is reaped when it ends. False if it could not be started.
bool launchDetached(const std::string& program, const std::vector<std::string>& args);

}  // namespace mivrel
