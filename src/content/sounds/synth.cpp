#include "content/sounds/synth.h"

#include <algorithm>

namespace mivrel::synth {

AudioClipPtr toClip(const std::string& name, const Buffer& b, float peak) {
    float maxAbs = 0;
    for (float v : b.s) maxAbs = std::max(maxAbs, std::fabs(v));
    const float k = maxAbs > 0 ? peak / maxAbs : 0;
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = b.rate;
    clip->samples.resize(b.s.size());
    for (size_t i = 0; i < b.s.size(); ++i)
        clip->samples[i] = int16_t(std::lround(std::clamp(b.s[i] * k, -1.0f, 1.0f) * 32767));
    return clip;
}

}  // namespace mivrel::synth
