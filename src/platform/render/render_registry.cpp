#include "platform/render/render_registry.h"

#include "platform/render/static_batcher.h"
#include "platform/scene/engine.h"

namespace mivrel {

RenderRegistry& RenderRegistry::get() {
    static RenderRegistry r;
    return r;
}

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

MeshRenderer::MeshRenderer() = default;
MeshRenderer::~MeshRenderer() { RenderRegistry::get().remove(this); }
void MeshRenderer::onAttached() { RenderRegistry::get().add(this); }
void MeshRenderer::onDetached() { RenderRegistry::get().remove(this); }

Camera::~Camera() { RenderRegistry::get().remove(this); }
void Camera::onAttached() { RenderRegistry::get().add(this); }
void Camera::onDetached() { RenderRegistry::get().remove(this); }

Light::~Light() { RenderRegistry::get().remove(this); }
void Light::onAttached() { RenderRegistry::get().add(this); }
void Light::onDetached() { RenderRegistry::get().remove(this); }

Environment::~Environment() { RenderRegistry::get().remove(this); }
void Environment::onAttached() { RenderRegistry::get().add(this); }
void Environment::onDetached() { RenderRegistry::get().remove(this); }

ParticleSystem::~ParticleSystem() { RenderRegistry::get().remove(this); }

void ParticleSystem::onAttached() {
    RenderRegistry::get().add(this);
    gameObject().scene().module<ParticleModule>();
    // An effect on an object that survives scene loads moves to the
    // persistent scene; that scene steps its effects too.
    if (Engine::exists()) Engine::get().scenes().persistentScene().module<ParticleModule>();
}

void ParticleSystem::onDetached() { RenderRegistry::get().remove(this); }

void ParticleModule::frameEnd() {
    if (!Engine::exists()) return;
    const float dt = gameTime().deltaTime;
    for (ParticleSystem* p : RenderRegistry::get().particleSystems())
        if (&p->gameObject().scene() == &scene_ && isLive(*p)) p->simulate(dt);
}

}  // namespace mivrel
