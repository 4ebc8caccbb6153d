// What scenes put on objects to be seen: mesh renderers with their own
// materials, cameras, the sun light, particle effects.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/image.h"
#include "platform/render/mesh.h"
#include "platform/scene/game_object.h"
#include "platform/ui/text.h"

namespace mivrel {

// A material instance. Every renderer owns its materials: changing the
// texture of one renderer's material changes that object only.
struct Material {
    Color color{1, 1, 1, 1};
    Texture mainTexture;                  // null: plain colour
    std::map<std::string, float> floats;  // named properties, e.g. the sky's "_Rotation"
    bool unlit = false;                   // sky, lights, UI-like effects
    bool transparent = false;
    float specular = 0;        // 0 matte .. 1 glossy (car paint, glass)
    bool doubleSided = false;  // thin sheets seen from both sides (signs, leaves)
    bool alphaCutout = false;  // texels with alpha below one half are not drawn (decals)
    // Among solid things, higher draws later. Wide ground that roads and
    // pavements lie on draws last, so only what shows of it is shaded.
    int drawOrder = 0;
    float getFloat(const std::string& name, float def = 0) const {
        auto it = floats.find(name);
        return it == floats.end() ? def : it->second;
    }
    void setFloat(const std::string& name, float v) { floats[name] = v; }
};

struct MeshRendererCache;

// A simpler mesh drawn in place of a renderer's own from a distance on (the
// camera's distance to the middle of the renderer's bounds). It has the
// same submeshes, drawn with the renderer's materials.
struct MeshLod {
    MeshPtr mesh;
    float fromDistance = 0;  // metres
};

class MeshRenderer : public Component {
public:
    MeshPtr mesh;
    std::vector<Material> materials;  // one per submesh
    bool enabled = true;              // hidden when false
    bool castShadows = true;
    bool isStatic = false;  // never moves: may be batched
    int layer = 0;          // 0..31: cameras whose cullingMask has this bit draw it
    // Coarser meshes by distance, nearest first (each fromDistance beyond
    // the one before). Cameras looking straight down from afar (orthographic
    // ones) draw the last.
    std::vector<MeshLod> lods;
    // Past this distance a perspective camera does not draw the renderer at
    // all (small props the fog would leave as a pixel); 0: no limit but the
    // camera's own.
    float cullDistance = 0;

    Material& material() { return materials.at(0); }

    MeshRenderer();
    ~MeshRenderer() override;
    void onAttached() override;
    void onDetached() override;

private:
    friend class RenderRegistry;
    friend class StaticBatcher;
    int registryIndex_ = -1;
    uint64_t serial_;                           // never the same for two renderers of a run
    std::unique_ptr<MeshRendererCache> cache_;  // the batcher's notes on this renderer
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.3f, farClip = 1000.0f;
    // Part of the screen drawn into, normalized 0..1, origin bottom-left.
    float viewportX = 0, viewportY = 0, viewportW = 1, viewportH = 1;
    int depth = 0;  // higher draws later (minimap cameras over the main one)
    Color background{0.45f, 0.62f, 0.85f, 1};
    bool enabled = true;
    bool isMain = false;  // the one a "MainCamera"-tagged object carries
    bool orthographic = false;
    float orthographicSize = 50;  // half height in metres, for minimaps
    uint32_t cullingMask = ~0u;   // the renderer layers drawn (bit n: layer n)
    // A camera drawn over another one (a minimap) may keep its picture for
    // this many frames, drawing a new one every so many: the renderer
    // keeps it where it can (in the 3D view's own target, untouched by the
    // cameras under it), and draws every frame where it cannot. 1: every frame.
    int redrawEvery = 1;

    ~Camera() override;
    void onAttached() override;
    void onDetached() override;
};

// The sun: lights along its object's forward direction.
class Light : public Component {
public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1.0f;

    ~Light() override;
    void onAttached() override;
    void onDetached() override;
};

// Scene lighting and the sky, one per scene (on any object).
class Environment : public Component {
public:
    Color ambient{0.45f, 0.47f, 0.52f, 1};
    Color fogColor{0.7f, 0.78f, 0.88f, 1};
    float fogStart = 150, fogEnd = 600;
    Material* sky = nullptr;  // the sky dome's material; "_Rotation" turns it (degrees)
    // A material the sky may point at when no renderer holds one: the dome is
    // drawn by the renderer itself around each perspective camera.
    Material skyMaterial;

    ~Environment() override;
    void onAttached() override;
    void onDetached() override;
};

// Billboards thrown from the object: dust, sand, sparks.
class ParticleSystem : public Component {
public:
    Color color{0.8f, 0.75f, 0.6f, 0.8f};
    float startSpeed = 5;
    float startSize = 0.5f;
    float lifetime = 1.0f;
    float rate = 30;           // particles per second while playing
    float spreadDegrees = 25;  // cone around the object's forward
    float gravity = 0.5f;      // fraction of 9.81 m/s^2 pulling particles down
    bool looping = true;       // false: stops by itself after `duration` seconds
    float duration = 1.0f;     // emitting time of a non-looping effect
    int burst = 0;             // particles thrown at once by play()
    float endSize = 2.0f;      // size at the end of a particle's life, times startSize
    int maxParticles = 500;

    ~ParticleSystem() override;
    void onAttached() override;
    void onDetached() override;
    void onActiveChanged(bool active) override;

    void play();
    void stop();
    bool isPlaying() const { return playing_; }

    struct Particle {
        Vec3 position, velocity;
        float age = 0, life = 1, size = 0.5f;
    };
    // Advanced by the renderer's module each frame.
    void simulate(float dt);
    const std::vector<Particle>& particles() const { return particles_; }

private:
    void emit(int count);
    bool playing_ = false;
    float emitDebt_ = 0;
    float playTime_ = 0;
    uint32_t seed_ = 0x9e3779b9u;
    std::vector<Particle> particles_;
};

}  // namespace mivrel
