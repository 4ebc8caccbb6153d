// Small tools for making the game's sounds in code: a float buffer written
// note by note, wrapped around for seamless loops, then turned into a clip.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/math.h"

namespace mivrel::synth {

struct Buffer {
    int rate = 44100;
    std::vector<float> s;
    bool wrap = false;  // writes past the end come round to the start (loops)

    Buffer(int rate_, double seconds, bool wrap_ = false)
        : rate(rate_), s(frameCount(rate_, seconds), 0.0f), wrap(wrap_) {}
    static size_t frameCount(int rate, double seconds) { return size_t(std::lround(seconds * rate)); }
    size_t size() const { return s.size(); }
    void add(long i, float v) {
        const long n = long(s.size());
        if (wrap) s[size_t(((i % n) + n) % n)] += v;
        else if (i >= 0 && i < n) s[size_t(i)] += v;
    }
};

// Wave shapes of phase p in cycles.
inline float sine(double p) { return float(std::sin(2 * kPi * p)); }
inline float triangle(double p) {
    double f = p - std::floor(p);
    return float(f < 0.5 ? 4 * f - 1 : 3 - 4 * f);
}
// A square softened to its first harmonics (kinder to the ear than a hard one).
inline float softSquare(double p) { return sine(p) + sine(3 * p) / 3 + sine(5 * p) / 5; }

// Frequency of a note: 69 is A4 (440 Hz).
inline double midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// A deterministic noise source (xorshift), so every run makes the same clips.
struct Noise {
    uint32_t state = 0x9E3779B9u;
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// Attack, then exponential decay with time constant `decay`, ending by `length`.
inline float pluck(double t, double attack, double decay, double length) {
    if (t < 0 || t >= length) return 0;
    float a = t < attack ? float(t / attack) : 1.0f;
    float tail = t > length - 0.01 ? float((length - t) / 0.01) : 1.0f;  // no click at the end
    return a * float(std::exp(-(t - std::min(t, attack)) / decay)) * tail;
}

// Scales to a peak of `peak` and makes the clip.
AudioClipPtr toClip(const std::string& name, const Buffer& b, float peak = 0.8f);
std::vector<int16_t> toSamples(const Buffer& b, float peak);
// A clip of `seconds` whose buffer `compose` writes when the clip is first
// played on a device (long clips: the music).
AudioClipPtr laterClip(const std::string& name, int rate, double seconds, std::function<Buffer()> compose, float peak);

}  // namespace mivrel::synth
