/*
 * Opens the game's store page, or captures the screen and passes the picture to Android as a send
 * intent. sharenow only asks for the capture and starts a task; the task waits for the file before
 * it builds the intent.
 */
#include "flow/usersocialactivity.h"

#include "flow/ads_config.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/android.h"

namespace mivrel {

void usersocialactivity::ratenow() {
    Engine::get().platform().openURL(std::string("market://details?id=") + kStorePackageId);
}

void usersocialactivity::sharenow() {
    Engine::get().platform().captureScreenshot("screen.png");
    // The capture takes a bare file name while the intent needs the full path, so both have to end
    // in the same name.
    std::string destination = Engine::get().persistentDataPath() + "/screen.png";
    startTask(shareScreenshot(destination));
}

// The path is taken by value because the task goes on after sharenow has returned, when a
// reference to its local string would dangle.
Task usersocialactivity::shareScreenshot(std::string destination) {
    // The capture is written once the frame is drawn; a second is plenty.
    co_await WaitSeconds{1.0f};
    Log::line(destination);
    AndroidPlatform& android = Engine::get().platform();
    // In the editor the path is logged and no intent is sent.
    if (!android.isEditor()) {
        Intent intentObject;
        intentObject.setAction(Intent::ACTION_SEND);
        Uri uriObject = Uri::parse("file://" + destination);
        intentObject.putExtra(Intent::EXTRA_STREAM, uriObject);
        intentObject.putExtra(Intent::EXTRA_TEXT, std::string("Mivrel game") + "try yourself" + "\n" + kStoreShortLink);
        intentObject.putExtra(Intent::EXTRA_SUBJECT, "screen Share");
        intentObject.setType("image/png");
        android.currentActivity().startActivity(intentObject);
    }
    co_await NextFrame{};
}

}  // namespace mivrel
