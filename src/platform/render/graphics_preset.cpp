#include "platform/render/graphics_preset.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace mivrel {

namespace {
constexpr GraphicsPreset kPresets[kGraphicsPresetCount] = {
    {"low", 1.0f / 3, 0.25f, 250.f, false},
    // Medium holds its half size: a third saves little more (about 1.7 ms of
    // a two-core city frame) for a much coarser picture, and once there the
    // frames rarely leave enough room to come back.
    {"medium", 0.5f, 0.5f, 400.f, true},
    {"high", 1.0f, 0.5f, 1e30f, true},
};
}  // namespace

int wholeStretchFactor(float scale) {
    if (scale <= 0 || scale > 0.75f) return 0;
    const float k = 1 / scale;
    const float whole = std::round(k);
    return std::fabs(k - whole) < 1e-3f * whole ? static_cast<int>(whole) : 0;
}

const GraphicsPreset& graphicsPreset(int level) { return kPresets[std::clamp(level, 0, kGraphicsPresetCount - 1)]; }

bool isSoftwareRenderer(const std::string& glRenderer) {
    std::string r = glRenderer;
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* soft : {"llvmpipe", "softpipe", "swiftshader", "software"})
        if (r.find(soft) != std::string::npos) return true;
    return false;
}

int defaultGraphicsPreset(const std::string& glRenderer) { return isSoftwareRenderer(glRenderer) ? 1 : 2; }

void RenderScaleGovernor::setPreset(const GraphicsPreset& p) {
    top_ = p.renderScale;
    floor_ = std::min(p.minScale, p.renderScale);
    scale_ = top_;
    count_ = 0;
}

float RenderScaleGovernor::frame(float ms) {
    recent_[count_++] = ms;
    if (count_ < kWindow) return scale_;
    count_ = 0;
    float sorted[kWindow];
    std::copy(std::begin(recent_), std::end(recent_), sorted);
    std::nth_element(sorted, sorted + kWindow / 2, sorted + kWindow);
    const float median = sorted[kWindow / 2];
    constexpr float kSame = 1e-4f;
    if (median > budgetMs_) {
        // The next step down, if the floor allows it.
        for (float s : kRenderScaleSteps)
            if (s < scale_ - kSame) {
                if (s >= floor_ - kSame) scale_ = s;
                break;
            }
    } else if (median < budgetMs_ * kRoom) {
        // The next step up, or the preset's own scale where that comes first.
        float up = top_;
        for (float s : kRenderScaleSteps)
            if (s > scale_ + kSame) up = std::min(up, s);
        scale_ = up;
    }
    return scale_;
}

}  // namespace mivrel
