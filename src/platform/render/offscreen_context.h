// A GL context without a window (EGL, surfaceless) drawing into its own
// framebuffer: the renderer's tests and tools use it where no display is.
#pragma once

#include <memory>
#include <string>

namespace mivrel {

class OffscreenContext {
public:
    enum class Api { DesktopThenGles, GlesOnly };
    // A GL 3.3 core context (or GLES 3.0) with a w x h colour and depth
    // target bound; nullptr (with `error`) when EGL cannot make one.
    // GlesOnly asks for GLES 3.0, as phones have it.
    static std::unique_ptr<OffscreenContext> create(int w, int h, std::string* error = nullptr,
                                                    Api api = Api::DesktopThenGles);
    ~OffscreenContext();

    int width() const { return w_; }
    int height() const { return h_; }
    bool gles() const { return gles_; }
    void makeCurrent();

private:
    OffscreenContext() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int w_ = 0, h_ = 0;
    bool gles_ = false;
};

}  // namespace mivrel
