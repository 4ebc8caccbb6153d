#include "content/sounds/sounds.h"

#include <algorithm>

#include "content/sounds/synth.h"

namespace mivrel::sounds {

using namespace synth;

namespace {

constexpr int kRate = 44100;

// A tone of `seconds` with a pluck envelope, added at `start`.
void tone(Buffer& b, double start, double freq, double seconds, float amp, double decay, float (*wave)(double) = sine) {
    const long from = long(start * b.rate), n = long(seconds * b.rate);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / b.rate;
        b.add(from + i, amp * pluck(t, 0.004, decay, seconds) * wave(freq * t));
    }
}

}  // namespace

AudioClipPtr click() {
    static AudioClipPtr c = [] {
        Buffer b(kRate, 0.05);
        Noise n;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = double(i) / kRate;
            float env = float(std::exp(-t / 0.008));
            b.s[i] = env * (0.8f * sine(1900 * t) + 0.25f * n.next());
        }
        return toClip("click", b, 0.6f);
    }();
    return c;
}

AudioClipPtr crash1() {
    static AudioClipPtr c = [] {
        Buffer b(kRate, 0.7);
        Noise n;
        float low = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = double(i) / kRate;
            low += 0.08f * (n.next() - low);  // a dull, low rumble of noise
            float thump = float(std::exp(-t / 0.09)) * sine(55 * t + 20 * t * std::exp(-t / 0.05));
            b.s[i] = float(std::exp(-t / 0.16)) * (1.6f * low + 0.25f * n.next()) + thump;
        }
        return toClip("crash1", b, 0.9f);
    }();
    return c;
}

AudioClipPtr crash2() {
    static AudioClipPtr c = [] {
        Buffer b(kRate, 0.9);
        Noise n;
        // A clang: inharmonic partials of bent metal over a burst of noise.
        const double partials[] = {310, 467, 689, 1023, 1540};
        for (size_t i = 0; i < b.size(); ++i) {
            double t = double(i) / kRate;
            float metal = 0;
            for (int k = 0; k < 5; ++k)
                metal += sine(partials[k] * t) * float(std::exp(-t / (0.25 - 0.035 * k))) / (k + 1);
            b.s[i] = metal + 0.6f * float(std::exp(-t / 0.05)) * n.next();
        }
        return toClip("crash2", b, 0.85f);
    }();
    return c;
}

AudioClipPtr siren() {
    static AudioClipPtr c = [] {
        // Two wails a loop; the mean frequency times the length is a whole
        // number of cycles, so the loop joins without a click.
        const double seconds = 2.0, mean = 950, swing = 350;
        Buffer b(kRate, seconds);
        double phase = 0;
        for (size_t i = 0; i < b.size(); ++i) {
            double t = double(i) / kRate;
            double f = mean - swing * std::cos(2 * kPi * t / (seconds / 2));
            b.s[i] = 0.7f * triangle(phase) + 0.3f * sine(2 * phase);
            phase += f / kRate;
        }
        return toClip("siren", b, 0.7f);
    }();
    return c;
}

AudioClipPtr countdownBeep() {
    static AudioClipPtr c = [] {
        Buffer b(kRate, 0.2);
        tone(b, 0, 880, 0.2, 1, 0.09, softSquare);
        return toClip("countdown beep", b, 0.6f);
    }();
    return c;
}

AudioClipPtr countdownGo() {
    static AudioClipPtr c = [] {
        Buffer b(kRate, 0.55);
        tone(b, 0, 1320, 0.55, 1, 0.25, softSquare);
        tone(b, 0, 660, 0.55, 0.4f, 0.25);
        return toClip("countdown go", b, 0.7f);
    }();
    return c;
}

AudioClipPtr raceCountdown() {
    static AudioClipPtr c = [] {
        // A beep as each of the digits 4 to 1 shows, and the start tone on 0.
        Buffer b(kRate, 5.0);
        for (int k = 0; k < 4; ++k) tone(b, k, 880, 0.2, 1, 0.09, softSquare);
        tone(b, 4, 1320, 0.6, 1, 0.25, softSquare);
        tone(b, 4, 660, 0.6, 0.4f, 0.25);
        return toClip("race countdown", b, 0.7f);
    }();
    return c;
}

AudioClipPtr engineLoop() {
    static AudioClipPtr c = [] {
        // 24 periods of a 60 Hz rumble; every partial is a whole multiple of
        // the fundamental, and the noise repeats each period, so it loops.
        const double f0 = 60;
        const int periods = 24;
        Buffer b(kRate, periods / f0);
        const size_t period = size_t(kRate / f0);
        Noise n;
        std::vector<float> grit(period);
        for (float& g : grit) g = n.next();
        for (size_t i = 0; i < b.size(); ++i) {
            double t = double(i) / kRate;
            double p = f0 * t;
            // Firing pulses: the second harmonic beats against the fundamental.
            float v = 0.9f * sine(p) + 0.6f * sine(2 * p + 0.3) + 0.35f * triangle(3 * p) + 0.15f * sine(5 * p);
            float pulse = 0.75f + 0.25f * sine(2 * p);
            b.s[i] = pulse * v + 0.12f * grit[i % period];
        }
        return toClip("engine", b, 0.55f);
    }();
    return c;
}

AudioClipPtr coin() {
    static AudioClipPtr c = [] {
        Buffer b(kRate, 0.4);
        tone(b, 0, midi(83), 0.09, 0.8f, 0.05, softSquare);     // B5
        tone(b, 0.08, midi(88), 0.32, 0.8f, 0.12, softSquare);  // E6
        return toClip("coin", b, 0.6f);
    }();
    return c;
}

AudioClipPtr success() {
    static AudioClipPtr c = [] {
        Buffer b(kRate, 1.0);
        const int notes[] = {72, 76, 79, 84};  // C major, up to the octave
        for (int i = 0; i < 4; ++i) {
            double len = i == 3 ? 0.7 : 0.3;
            tone(b, i * 0.1, midi(notes[i]), len, 0.7f, i == 3 ? 0.3 : 0.12, softSquare);
            tone(b, i * 0.1, midi(notes[i] - 12), len, 0.3f, 0.2, triangle);
        }
        return toClip("success", b, 0.7f);
    }();
    return c;
}

AudioClipPtr music() {
    // Made when first played on a device (a window run), on a worker thread:
    // headless runs never hear it and the menu need not wait for it.
    constexpr int rate = 22050;
    const double beat = 60.0 / 100, bar = 4 * beat;
    static AudioClipPtr c = laterClip(
        "music", rate, 8 * bar,
        [beat, bar] {
            // Eight bars at 100 beats a minute: C, A minor, F, G, twice, with a
            // bass on the beats, soft chords, a hi-hat on the off-beats and a
            // tune drawn from the chord's notes. Notes ring past the loop's end
            // into its start, so the loop joins seamlessly.
            Buffer b(rate, 8 * bar, true);
            const int roots[4] = {48, 45, 41, 43};  // C3, A2, F2, G2
            const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
            // Scale steps of the tune within each bar's chord (-1: rest), eighth notes.
            const int tune[8][8] = {{2, -1, 1, 0, 1, 2, -1, 2}, {0, -1, 1, 2, 1, -1, 0, -1},
                                    {2, 1, 0, -1, 1, 2, 3, -1}, {1, -1, 2, 1, 0, -1, -1, -1},
                                    {0, 1, 2, -1, 3, 2, 1, -1}, {2, -1, 1, -1, 0, 1, 2, -1},
                                    {3, 2, 1, 2, -1, 1, 0, -1}, {1, 2, 1, 0, -1, -1, 0, -1}};
            auto note = [&](double start, int m, double len, float amp, double decay, float (*wave)(double)) {
                const long from = long(start * rate), n = long(len * rate);
                const double f = midi(m);
                for (long i = 0; i < n; ++i) {
                    double t = double(i) / rate;
                    b.add(from + i, amp * pluck(t, 0.01, decay, len) * wave(f * t));
                }
            };
            Noise noise;
            for (int k = 0; k < 8; ++k) {
                const int chord = k % 4;
                const double t0 = k * bar;
                for (int q = 0; q < 4; ++q)
                    note(t0 + q * beat, roots[chord] + (q == 2 ? 7 : 0), beat * 0.95, 0.5f, 0.35, triangle);
                for (int n : chords[chord]) note(t0, n, bar, 0.09f, 1.6, softSquare);
                for (int e = 0; e < 8; ++e) {
                    int step = tune[k][e];
                    if (step >= 0) {
                        int m = step < 3 ? chords[chord][step] + 12 : chords[chord][0] + 24;
                        note(t0 + e * beat / 2, m, beat * 0.9, 0.32f, 0.22, softSquare);
                    }
                    if (e % 2 == 1) {  // hi-hat: a breath of bright noise
                        const long from = long((t0 + e * beat / 2) * rate);
                        float prev = 0;
                        for (long i = 0; i < long(0.05 * rate); ++i) {
                            float x = noise.next();
                            b.add(from + i, 0.06f * float(std::exp(-double(i) / rate / 0.012)) * (x - prev));
                            prev = x;
                        }
                    }
                }
            }
            return b;
        },
        0.5f);
    return c;
}

float enginePitch(float speed, float topSpeed) {
    float k = topSpeed > 0 ? std::clamp(std::fabs(speed) / topSpeed, 0.0f, 1.2f) : 0;
    return 0.7f + 1.3f * std::min(k, 1.0f);
}

}  // namespace mivrel::sounds
