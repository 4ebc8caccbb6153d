// Particle effects: emission in a cone around the object's forward, gravity,
// growth and fading over each particle's life. Particles live in world space
// so a cloud stays behind a moving car.
#include <algorithm>
#include <cmath>

#include "platform/render/renderer_components.h"

namespace mivrel {

namespace {

// A small generator of its own per effect, so effects never disturb the
// game's random sequence.
float nextUnit(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s & 0xffffff) / static_cast<float>(0xffffff);
}

}  // namespace

void ParticleSystem::play() {
    if (playing_) return;
    playing_ = true;
    playTime_ = 0;
    emitDebt_ = 0;
    if (burst > 0) emit(burst);
}

void ParticleSystem::stop() {
    playing_ = false;
    emitDebt_ = 0;
}

void ParticleSystem::onActiveChanged(bool active) {
    if (!active) {
        stop();
        particles_.clear();
    }
}

void ParticleSystem::emit(int count) {
    const Vec3 origin = transform().position();
    const Quat rot = transform().rotation();
    const float spread = clampf(spreadDegrees, 0.f, 180.f) * kDeg2Rad;
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        // A direction inside the cone: tilt from forward by up to `spread`,
        // at a random turn about it (uniform over the cap's area).
        const float cosMax = std::cos(spread);
        const float c = 1 - nextUnit(seed_) * (1 - cosMax);
        const float s = std::sqrt(std::max(0.f, 1 - c * c));
        const float phi = nextUnit(seed_) * 2 * kPi;
        const Vec3 local{s * std::cos(phi), s * std::sin(phi), c};
        Particle p;
        p.position = origin;
        p.velocity = rot * local * (startSpeed * (0.7f + 0.6f * nextUnit(seed_)));
        p.life = std::max(0.01f, lifetime * (0.75f + 0.5f * nextUnit(seed_)));
        p.size = startSize;
        particles_.push_back(p);
    }
}

void ParticleSystem::simulate(float dt) {
    if (dt < 0) dt = 0;
    if (playing_) {
        playTime_ += dt;
        float emitTime = dt;
        if (!looping && playTime_ > duration) {
            emitTime = std::max(0.f, dt - (playTime_ - duration));
            playing_ = false;
        }
        emitDebt_ += std::max(0.f, rate) * emitTime;
        const int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        if (n > 0) emit(n);
    }
    const Vec3 g{0, -9.81f * gravity, 0};
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        const float t = clampf(p.age / p.life, 0.f, 1.f);
        p.size = startSize * (1 + (endSize - 1) * t);
    }
    particles_.erase(
        std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.life; }),
        particles_.end());
}

}  // namespace mivrel
