// The picture glyphs are packed into: rows of glyphs on shelves, the image
// doubling when full (glyphs keep their pixel places) up to a largest size.
#pragma once

#include "platform/render/image.h"

namespace mivrel {

class GlyphAtlas {
public:
    GlyphAtlas(int startSize, int maxSize);

    const Texture& image() const { return image_; }
    // A place for a w x h bitmap (with a pixel of space around it); false
    // when even the largest atlas is full.
    bool place(int w, int h, int& x, int& y);
    // Coverage rows of a placed bitmap into the alpha channel.
    void write(int x, int y, int w, int h, const unsigned char* rows, int pitch);
    // Starts again with an empty atlas of the first size.
    void clear();

private:
    void grow();
    static Texture blank(int size, uint64_t version);

    int start_, max_;
    Texture image_;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

}  // namespace mivrel
