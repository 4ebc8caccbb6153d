/*
 * Queues paths that want a picture of the screen and writes them once a drawn frame is at hand.
 * fulfil() drains the queue through writePng(), which encodes into memory first and then passes
 * the finished bytes to the atomic file writer. Successful paths go into a short history.
 */
#include "platform/services/screen_capture.h"

#include <algorithm>
#include <system_error>

#include "platform/storage/file_util.h"

// stb's writer, kept private to this file so no other part of the program
// can clash with its symbols.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace mivrel {

namespace {

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

void ScreenCapture::request(const std::filesystem::path& path) {
    if (std::find(pending_.begin(), pending_.end(), path) == pending_.end()) pending_.push_back(path);
}

int ScreenCapture::fulfil(const Image& screen) {
    std::vector<std::filesystem::path> todo;
    // Emptied before writing starts, so a path whose write fails is dropped and not tried again
    // with the next frame.
    todo.swap(pending_);
    int n = 0;
    for (const auto& p : todo)
        if (writePng(p, screen)) {
            ++n;
            written_.push_back(p);
            // Keeps the newest 16 paths: a 17th pushes out the oldest, at the front.
            if (written_.size() > 16) written_.erase(written_.begin());
        }
    return n;
}

bool writePng(const std::filesystem::path& path, const Image& image) {
    // stb reads through a bare pointer, so the buffer must match the dimensions exactly: 2 by 3
    // pixels need 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(image.rgba.size() / 2);
    if (!stbi_write_png_to_func(appendBytes, &bytes, image.width, image.height, 4, image.rgba.data(), image.width * 4))
        return false;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Through a temporary file: a reader never sees half a picture.
    return writeFileAtomically(path, bytes);
}

}  // namespace mivrel
