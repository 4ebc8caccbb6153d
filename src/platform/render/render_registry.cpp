#include "platform/render/render_registry.h"

#include <atomic>

#include "platform/render/static_batcher.h"
#include "platform/scene/engine.h"

namespace mivrel {

void RenderRegistry::add(MeshRenderer* r) {
    if (r->registryIndex_ >= 0) return;
    r->registryIndex_ = static_cast<int>(renderers_.size());
    renderers_.push_back(r);
}

void RenderRegistry::remove(MeshRenderer* r) {
    const int i = r->registryIndex_;
    if (i < 0) return;
    MeshRenderer* last = renderers_.back();
    renderers_[i] = last;
    last->registryIndex_ = i;
    renderers_.pop_back();
    r->registryIndex_ = -1;
}

// ------------------------------------------------------------ components

namespace {
// The running engine's registry; a component with no engine joins none.
template <class T>
void enter(T* c) {
    if (Engine::exists()) Engine::get().renderRegistry().add(c);
}
template <class T>
void leave(T* c) {
    if (Engine::exists()) Engine::get().renderRegistry().remove(c);
}
}  // namespace

MeshRenderer::MeshRenderer() {
    // Scenes may be built on a loading thread while the frames go on.
    static std::atomic<uint64_t> next{1};
    serial_ = next.fetch_add(1, std::memory_order_relaxed);
}
MeshRenderer::~MeshRenderer() { leave(this); }
void MeshRenderer::onAttached() { enter(this); }
void MeshRenderer::onDetached() { leave(this); }

Camera::~Camera() { leave(this); }
void Camera::onAttached() { enter(this); }
void Camera::onDetached() { leave(this); }

Light::~Light() { leave(this); }
void Light::onAttached() { enter(this); }
void Light::onDetached() { leave(this); }

Environment::~Environment() { leave(this); }
void Environment::onAttached() { enter(this); }
void Environment::onDetached() { leave(this); }

ParticleSystem::~ParticleSystem() { leave(this); }

void ParticleSystem::onAttached() {
    enter(this);
    gameObject().scene().module<ParticleModule>();
    // An effect on an object that survives scene loads moves to the
    // persistent scene; that scene steps its effects too.
    if (Engine::exists()) Engine::get().scenes().persistentScene().module<ParticleModule>();
}

void ParticleSystem::onDetached() { leave(this); }

void ParticleModule::frameEnd() {
    if (!Engine::exists()) return;
    const float dt = gameTime().deltaTime;
    for (ParticleSystem* p : Engine::get().renderRegistry().particleSystems())
        if (&p->gameObject().scene() == &scene_ && isLive(*p)) p->simulate(dt);
}

}  // namespace mivrel
