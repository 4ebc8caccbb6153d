// A picture in memory: 8-bit RGBA rows, top row first. Textures, glyph
// atlases and screenshots are images; the renderer uploads them to the GPU
// when first drawn and again whenever `version` changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mivrel {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
    uint64_t version = 0;       // bump after changing the pixels
    std::string name;           // for debugging and tests ("red", "tire3", ...)
    // False for pictures only ever drawn at their own size (the glyph
    // atlas): no smaller levels are made, which spares each upload their cost.
    bool mipmaps = true;

    Image() = default;
    Image(int w, int h, std::string n = {}) : width(w), height(h), rgba(size_t(w) * h * 4, 255), name(std::move(n)) {}
    uint8_t* pixel(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }

    // An image painted when first needed (drawn, or prepared with its scene)
    // rather than when made: its size and name are known at once, its pixels
    // are empty until painted() runs `paint` on them, once, from whichever
    // thread asks first. A game has far more looks than one screen shows.
    static std::shared_ptr<Image> later(int w, int h, std::string name, std::function<void(Image&)> paint) {
        auto img = std::make_shared<Image>();
        img->width = w;
        img->height = h;
        img->name = std::move(name);
        img->lazy_ = std::make_shared<Lazy>();
        img->lazy_->paint = std::move(paint);
        return img;
    }
    // The image with its pixels (painted now if they were not yet).
    Image& painted() {
        if (lazy_ && !lazy_->done.load(std::memory_order_acquire))
            std::call_once(lazy_->once, [this] {
                rgba.assign(size_t(width) * height * 4, 255);
                lazy_->paint(*this);
                lazy_->done.store(true, std::memory_order_release);
            });
        return *this;
    }
    bool isPainted() const { return !lazy_ || lazy_->done.load(std::memory_order_acquire); }

private:
    struct Lazy {
        std::once_flag once;
        std::function<void(Image&)> paint;
        std::atomic<bool> done{false};
    };
    std::shared_ptr<Lazy> lazy_;
};

// Textures are shared, immutable-by-convention images.
using Texture = std::shared_ptr<Image>;

}  // namespace mivrel
