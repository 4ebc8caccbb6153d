/*
 * Turns composed float buffers into 16-bit clips, either at once or through a stored function that
 * composes on demand. Both ways share one peak scaling, so composers may sum notes at any level.
 */
#include "content/sounds/synth.h"

#include <algorithm>

namespace mivrel::synth {

std::vector<int16_t> toSamples(const Buffer& b, float peak) {
    float maxAbs = 0;
    for (float v : b.s) maxAbs = std::max(maxAbs, std::fabs(v));
    // A silent buffer gets gain 0 instead of a division by zero.
    const float k = maxAbs > 0 ? peak / maxAbs : 0;
    std::vector<int16_t> out(b.s.size());
    for (size_t i = 0; i < b.s.size(); ++i) out[i] = int16_t(std::lround(std::clamp(b.s[i] * k, -1.0f, 1.0f) * 32767));
    return out;
}

AudioClipPtr toClip(const std::string& name, const Buffer& b, float peak) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = b.rate;
    clip->samples = toSamples(b, peak);
    return clip;
}

AudioClipPtr laterClip(const std::string& name, int rate, double seconds, std::function<Buffer()> compose, float peak) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    // The length is fixed before composing, so `compose` must use the same rate and seconds.
    clip->frames = Buffer::frameCount(rate, seconds);
    clip->make = [compose = std::move(compose), peak] { return toSamples(compose(), peak); };
    return clip;
}

}  // namespace mivrel::synth
