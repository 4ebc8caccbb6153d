// Every renderer, camera, sun, environment and particle effect that exists,
// so the renderer finds what to draw without walking every scene object.
// Components enter when attached and leave when detached or destroyed. One
// per engine (Engine::renderRegistry()); components of a scene made with no
// engine running are in none.
#pragma once

#include <vector>

#include "platform/render/renderer_components.h"
#include "platform/scene/scene.h"

namespace mivrel {

class RenderRegistry {
public:
    const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<Environment*>& environments() const { return environments_; }
    const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }

    void add(MeshRenderer* r);
    void remove(MeshRenderer* r);
    void add(Camera* c) { addTo(cameras_, c); }
    void remove(Camera* c) { removeFrom(cameras_, c); }
    void add(Light* l) { addTo(lights_, l); }
    void remove(Light* l) { removeFrom(lights_, l); }
    void add(Environment* e) { addTo(environments_, e); }
    void remove(Environment* e) { removeFrom(environments_, e); }
    void add(ParticleSystem* p) { addTo(particles_, p); }
    void remove(ParticleSystem* p) { removeFrom(particles_, p); }

private:
    template <class T>
    static void addTo(std::vector<T*>& v, T* x) {
        for (T* e : v)
            if (e == x) return;
        v.push_back(x);
    }
    template <class T>
    static void removeFrom(std::vector<T*>& v, T* x) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == x) {
                v.erase(v.begin() + static_cast<long>(i));
                return;
            }
    }
    std::vector<MeshRenderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<Environment*> environments_;
    std::vector<ParticleSystem*> particles_;
};

// True when a component's object is alive and active in its hierarchy.
inline bool isLive(const Component& c) {
    const GameObject& g = c.gameObject();
    return !g.destroyed() && g.activeInHierarchy();
}

// Steps the particle effects of its scene at the end of every frame, in
// windowed and headless runs alike (scripts ask effects whether they play).
class ParticleModule : public SceneModule {
public:
    explicit ParticleModule(Scene& scene) : scene_(scene) {}
    void frameEnd() override;

private:
    Scene& scene_;
};

}  // namespace mivrel
