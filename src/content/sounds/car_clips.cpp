// The sounds of a car's tyres and horn. Both loop: every partial makes a
// whole number of cycles over the clip, so the loop joins without a click.
#include "content/sounds/sounds.h"
#include "content/sounds/synth.h"

namespace mivrel::sounds {

using namespace synth;

AudioClipPtr tyreSqueal() {
    static AudioClipPtr c = [] {
        // Half a second: partials on whole hertz multiples of 2 loop exactly.
        constexpr int rate = 22050;
        const double seconds = 0.5;
        Buffer b(rate, seconds, true);
        Noise n;
        float band = 0, prev = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = double(i) / rate;
            // A shrill tone that wavers as the rubber grips and lets go.
            float waver = 0.7f + 0.3f * sine(8 * t);
            double f = 1240 + 60 * sine(6 * t) / (2 * kPi * 6);  // phase of a gently wobbling pitch
            float tone = sine(f * t) + 0.45f * sine(2 * f * t + 0.4) + 0.2f * sine(3 * f * t);
            float x = n.next();
            band += 0.35f * ((x - prev) - band);  // a hiss of high-passed noise
            prev = x;
            b.s[i] = waver * tone + 0.5f * band;
        }
        return toClip("tyre squeal", b, 0.55f);
    }();
    return c;
}

AudioClipPtr horn() {
    static AudioClipPtr c = [] {
        constexpr int rate = 22050;
        Buffer b(rate, 0.5, true);
        for (size_t i = 0; i < b.size(); ++i) {
            double t = double(i) / rate;
            // Two reeds a major third apart, the car horn's chord.
            b.s[i] = softSquare(400 * t) + 0.8f * softSquare(500 * t) + 0.2f * sine(1200 * t);
        }
        return toClip("horn", b, 0.6f);
    }();
    return c;
}

}  // namespace mivrel::sounds
