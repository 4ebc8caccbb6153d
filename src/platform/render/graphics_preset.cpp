#include "platform/render/graphics_preset.h"

#include <algorithm>
#include <cctype>

namespace mivrel {

namespace {
constexpr GraphicsPreset kPresets[kGraphicsPresetCount] = {
    {"low", 0.5f, 0.4f, 250.f, false},
    {"medium", 0.6f, 0.4f, 400.f, true},
    {"high", 1.0f, 0.6f, 1e30f, true},
};
}  // namespace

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
    if (median > budgetMs_) scale_ = std::max(floor_, scale_ - kStep);
    else if (median < budgetMs_ * kRoom) scale_ = std::min(top_, scale_ + kStep);
    return scale_;
}

}  // namespace mivrel
