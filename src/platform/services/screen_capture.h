// Screen capture to PNG. Anything in the game may ask its engine's capture
// (Engine::capture()) for the screen in a file; the window's renderer fulfils
// every request after the frame in which it was made has been drawn. Runs without a window (headless)
// draw nothing: their requests stay pending (one per path) and no file is
// written, which the share feature treats as any other silent failure.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/image.h"

namespace mivrel {

class ScreenCapture {
public:
    // Asks for the screen of the current frame to be written to `path` as a
    // PNG. A second request for the same path in one frame is one capture.
    void request(const std::filesystem::path& path);
    bool hasPending() const { return !pending_.empty(); }
    const std::vector<std::filesystem::path>& pending() const { return pending_; }

    // The renderer's side: writes the drawn picture to every pending path
    // and clears the requests. Returns the number of files written.
    int fulfil(const Image& screen);
    // Forgets the pending requests (no picture to give).
    void dropPending() { pending_.clear(); }

    // Last paths written, for tests and the share feature's log (newest last).
    const std::vector<std::filesystem::path>& written() const { return written_; }

private:
    std::vector<std::filesystem::path> pending_;
    std::vector<std::filesystem::path> written_;
};

// Writes an image as PNG (top row first). Returns false on failure; a
// failed write leaves no partial file at `path`.
bool writePng(const std::filesystem::path& path, const Image& image);

}  // namespace mivrel
