// Renders the game's icon from its own car model, at the sizes desktops ask
// for: `mivrel_icon OUTDIR` writes OUTDIR/<size>x<size>/mivrel.png for
// 48, 64, 128 and 256 pixels. The car is drawn once, large, on a key colour
// that becomes transparent, and each size is averaged down from it (smooth
// edges). Where no GL context can be made (a build machine without EGL) a
// plain painted icon is written instead, so a build never fails for it.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "content/models/car_models.h"
#include "content/textures/car_textures.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/renderer_components.h"
#include "platform/scene/engine.h"
#include "platform/services/screen_capture.h"

using namespace mivrel;

namespace {

constexpr int kRender = 512;
constexpr int kSizes[] = {48, 64, 128, 256};
const Color kKey{1, 0, 1, 1};  // magenta: nothing in the car is

// The coupe in red with flames, seen from the front three-quarters.
void buildIconScene(Scene& s) {
    GameObject& sun = s.createObject("sun");
    sun.addComponent<Light>().intensity = 1.1f;
    sun.transform().setEulerAngles({45, -40, 0});
    GameObject& car = makeCarModel(s, 2);
    if (Transform* body = car.transform().find("body"))
        if (auto* r = body->gameObject().getComponent<MeshRenderer>()) {
            r->materials[0].mainTexture = carColorTextures(2)[2];
            if (r->materials.size() > 1) r->materials[1].mainTexture = styleTextures()[2];
        }
    GameObject& cam = s.createObject("camera");
    cam.setTag("MainCamera");
    auto& c = cam.addComponent<Camera>();
    c.isMain = true;
    c.fieldOfView = 30;
    c.background = kKey;
    cam.transform().setPosition({4.5f, 2.45f, 5.8f});
    cam.transform().lookAt({0, 0.55f, 0});
}

// Alpha from the distance to the key colour; colours kept where opaque.
Image keyed(const Image& in) {
    Image out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            uint8_t* p = out.pixel(x, y);
            const float dr = p[0] / 255.f - kKey.r, dg = p[1] / 255.f - kKey.g, db = p[2] / 255.f - kKey.b;
            p[3] = std::sqrt(dr * dr + dg * dg + db * db) < 0.35f ? 0 : 255;
        }
    return out;
}

// Box filter down to `size`, averaging colour weighted by alpha.
Image shrink(Image& in, int size) {
    Image out(size, size);
    const float step = float(in.width) / size;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0, n = 0;
            for (int sy = int(y * step); sy < int((y + 1) * step); ++sy)
                for (int sx = int(x * step); sx < int((x + 1) * step); ++sx) {
                    const uint8_t* p = in.pixel(sx, sy);
                    const double w = p[3] / 255.0;
                    r += p[0] * w, g += p[1] * w, b += p[2] * w, a += w, n += 1;
                }
            uint8_t* o = out.pixel(x, y);
            o[0] = uint8_t(a > 0 ? r / a : 0);
            o[1] = uint8_t(a > 0 ? g / a : 0);
            o[2] = uint8_t(a > 0 ? b / a : 0);
            o[3] = uint8_t(std::lround(255 * a / n));
        }
    return out;
}

// Without GL: a red rounded badge with a white road stripe.
Image painted(int size) {
    Image img(size, size);
    const float c = (size - 1) / 2.0f, r = size * 0.46f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint8_t* p = img.pixel(x, y);
            const float d = std::hypot(x - c, y - c);
            const bool stripe = std::fabs(x - c) < size * 0.05f && (y / std::max(1, size / 8)) % 2 == 0;
            p[0] = stripe ? 255 : 214;
            p[1] = stripe ? 255 : 40;
            p[2] = stripe ? 255 : 36;
            p[3] = d < r ? 255 : 0;
        }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mivrel_icon OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    Image big;
    std::string why;
    if (auto ctx = OffscreenContext::create(kRender, kRender, &why)) {
        if (auto renderer = GlRenderer::create(ctx->gles(), &why)) {
            const std::filesystem::path tmp = std::filesystem::temp_directory_path() / "mivrel-icon-data";
            {
                Engine engine(tmp);
                engine.scenes().registerScene("icon", buildIconScene);
                engine.scenes().openNow("icon");
                engine.frame(0.02f);
                renderer->drawFrame(engine.scenes(), kRender, kRender);
                big = keyed(renderer->readPixels(kRender, kRender));
                engine.scenes().unloadAll();
            }
            renderer.reset();
            std::error_code ec;
            std::filesystem::remove_all(tmp, ec);
        }
    }
    if (big.width == 0) std::fprintf(stderr, "mivrel_icon: no GL here (%s); writing a plain icon\n", why.c_str());
    for (int size : kSizes) {
        const std::filesystem::path dir = out / (std::to_string(size) + "x" + std::to_string(size));
        std::filesystem::create_directories(dir);
        if (!writePng(dir / "mivrel.png", big.width ? shrink(big, size) : painted(size))) {
            std::fprintf(stderr, "mivrel_icon: cannot write %s\n", (dir / "mivrel.png").c_str());
            return 1;
        }
    }
    return 0;
}
