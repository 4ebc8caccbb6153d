/*
 * Packs glyph bitmaps left to right on shelves of a square image and keeps their coverage in its
 * alpha. place() reserves a spot, growing the image when the shelves run out of height, and
 * write() then fills that spot. Growing and clearing both put a new Image behind image_ with a
 * higher version, so a Texture taken earlier still shows the old picture.
 */
#include "platform/ui/glyph_atlas.h"

#include <algorithm>

namespace mivrel {
namespace {
constexpr int kPad = 1;
}

GlyphAtlas::GlyphAtlas(int startSize, int maxSize) : start_(startSize), max_(maxSize), image_(blank(startSize, 1)) {}

Texture GlyphAtlas::blank(int size, uint64_t version) {
    auto img = std::make_shared<Image>(size, size, "glyph atlas");
    for (size_t i = 3; i < img->rgba.size(); i += 4) img->rgba[i] = 0;  // white, no coverage
    img->version = version;
    img->mipmaps = false;  // text is drawn pixel for pixel
    return img;
}

bool GlyphAtlas::place(int w, int h, int& x, int& y) {
    while (true) {
        const Image& img = *image_;
        if (w + 2 * kPad > img.width) return false;
        // The shelf has no room left in its width, so the next one starts below its tallest glyph.
        if (shelfX_ + w + 2 * kPad > img.width) {
            shelfY_ += shelfH_;
            shelfX_ = 0;
            shelfH_ = 0;
        }
        if (shelfY_ + h + 2 * kPad <= img.height) break;
        // Growth stops once the width has reached max_; otherwise the loop tries the same bitmap
        // again in the doubled image.
        if (img.width >= max_) return false;
        grow();
    }
    x = shelfX_ + kPad;
    y = shelfY_ + kPad;
    shelfX_ += w + 2 * kPad;
    shelfH_ = std::max(shelfH_, h + 2 * kPad);
    return true;
}

// Expects x and y from place(), as no bounds are checked here. Source rows start pitch bytes
// apart, which may be more than w.
void GlyphAtlas::write(int x, int y, int w, int h, const unsigned char* rows, int pitch) {
    Image& img = *image_;
    for (int row = 0; row < h; ++row) {
        const unsigned char* src = rows + row * pitch;
        for (int col = 0; col < w; ++col) img.pixel(x + col, y + row)[3] = src[col];
    }
    ++img.version;
}

void GlyphAtlas::clear() {
    image_ = blank(start_, image_->version + 1);
    shelfX_ = shelfY_ = shelfH_ = 0;
}

void GlyphAtlas::grow() {
    Texture old = image_;
    Texture img = blank(old->width * 2, old->version + 1);
    for (int row = 0; row < old->height; ++row)
        std::copy_n(old->pixel(0, row), size_t(old->width) * 4, img->pixel(0, row));
    image_ = img;
    // New shelves go below everything placed so far, across the full width.
    shelfY_ += shelfH_;
    shelfX_ = 0;
    shelfH_ = 0;
}

}  // namespace mivrel
