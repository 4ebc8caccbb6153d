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

std::vector<std::filesystem::path>& pendingList() {
    static std::vector<std::filesystem::path> v;
    return v;
}

std::vector<std::filesystem::path>& writtenList() {
    static std::vector<std::filesystem::path> v;
    return v;
}

void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

}  // namespace

void ScreenCapture::request(const std::filesystem::path& path) {
    auto& v = pendingList();
    if (std::find(v.begin(), v.end(), path) == v.end()) v.push_back(path);
}

bool ScreenCapture::hasPending() { return !pendingList().empty(); }

std::vector<std::filesystem::path> ScreenCapture::pending() { return pendingList(); }

int ScreenCapture::fulfil(const Image& screen) {
    std::vector<std::filesystem::path> todo;
    todo.swap(pendingList());
    int n = 0;
    for (const auto& p : todo)
        if (writePng(p, screen)) {
            ++n;
            auto& w = writtenList();
            w.push_back(p);
            if (w.size() > 16) w.erase(w.begin());
        }
    return n;
}

void ScreenCapture::dropPending() { pendingList().clear(); }

const std::vector<std::filesystem::path>& ScreenCapture::written() { return writtenList(); }

bool writePng(const std::filesystem::path& path, const Image& image) {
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
