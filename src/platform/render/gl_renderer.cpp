#include "platform/render/gl_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/gl_math.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/graphics_preset.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/program_cache.h"
#include "platform/render/render_registry.h"
#include "platform/render/shaders.h"
#include "platform/render/sky.h"
#include "platform/render/staged_batches.h"
#include "platform/render/static_batcher.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_draw.h"

namespace mivrel {

namespace {

// A moving renderer placed for this frame.
struct Placed {
    MeshRenderer* renderer;
    const GpuMesh* mesh;
    Mat4 model;
    Aabb bounds;
    bool mirrored;
};

struct DrawItem {
    const GpuMesh* mesh;
    int submesh;
    const Material* material;
    Mat4 model;
    float distance;
    bool mirrored;
};

// What the frame's lighting comes from.
struct Lighting {
    Vec3 sunDir{0.3f, 0.8f, 0.2f};  // towards the sun
    Vec3 sunColor{0, 0, 0};
    Vec3 ambient{0.55f, 0.57f, 0.62f};
    Vec3 fogColor{0.7f, 0.78f, 0.88f};
    float fogStart = 1e6f, fogEnd = 2e6f;
    const Material* sky = nullptr;
};

}  // namespace

// ================================================================== Impl

// Indices of hidden static pieces a run of visible ones may carry rather
// than being cut in two draws.
constexpr uint32_t kCarriedIndices = 36 * 3;

// Milliseconds of a loading frame given to the static batches of the scene
// being loaded.
constexpr double kStagingBudgetMs = 10;

struct GlRenderer::Impl {
    bool gles = false;
    // The lit shader in three builds: matte, glossy, and cut out (which
    // discards, and so must not slow down the others); the matte and cut-out
    // ones also with a texture array (static batches of many pictures).
    Program lit, litPlain, litGloss, litGlossPlain, litCutout, litLayered, litCutoutLayered, sky, particle, ui, uiFlat,
        viewCopy;
    // How each is built. Only the canvas's program is built at once (every
    // screen draws it); the others on first use or in a quiet frame before
    // (warmUpProgram), each one a compile the first screens need not wait for.
    struct Recipe {
        Program* program;
        const char* vs;
        const char* fs;
        const char* defines;
        bool failed = false;
    };
    std::vector<Recipe> recipes;
    std::unique_ptr<ProgramCache> programCache;

    bool ensure(Program& p) {
        if (p.id) return true;
        for (Recipe& r : recipes) {
            if (r.program != &p) continue;
            if (r.failed) return false;
            std::string err;
            if (buildProgram(p, gles, r.vs, r.fs, &err, r.defines, programCache.get())) return true;
            r.failed = true;  // told once, then left out of the picture
            Log::error("mivrel: a shader program does not build here: " + err);
            return false;
        }
        return false;
    }

    // Plain: no texture to fetch (a software rasteriser spends as much on
    // one fetch as on all the rest of a pixel).
    Program& programFor(bool cutout, float specular, bool textured, bool layered = false) {
        if (layered) return cutout ? litCutoutLayered : litLayered;
        if (cutout) return litCutout;
        if (specular > 0) return textured ? litGloss : litGlossPlain;
        return textured ? lit : litPlain;
    }
    Program* const litPrograms[7] = {&litCutout, &litGloss,   &litGlossPlain,   &litPlain,
                                     &lit,       &litLayered, &litCutoutLayered};
    int kindOf(const Program& p) const {
        for (int k = 0; k < static_cast<int>(std::size(litPrograms)); ++k)
            if (litPrograms[k] == &p) return k;
        return GlRenderer::kTransparent;
    }
    GpuCache cache;
    StagedBatches staged;

    // The measuring probe (GlRenderer::setProbe): occlusion queries around
    // the 3D view's draws, by kind, read back at the frame's end.
    GlRenderer::Probe probe;
    std::vector<GLuint> queries;
    std::vector<int> queryKinds;
    size_t queriesUsed = 0;

    // Before a draw of `kind`: false when the probe leaves it out.
    bool probeBegin(int kind) {
        if (probe.skipKinds & (1u << kind)) return false;
        if (!probe.countFragments || gles) return true;
        if (queriesUsed == queries.size()) {
            GLuint q = 0;
            glGenQueries(1, &q);
            queries.push_back(q);
            queryKinds.push_back(0);
        }
        queryKinds[queriesUsed] = kind;
        glBeginQuery(GL_SAMPLES_PASSED, queries[queriesUsed++]);
        return true;
    }
    void probeEnd() {
        if (probe.countFragments && !gles) glEndQuery(GL_SAMPLES_PASSED);
    }
    void probeCollect() {
        for (size_t i = 0; i < queriesUsed; ++i) {
            GLuint64 n = 0;
            glGetQueryObjectui64v(queries[i], GL_QUERY_RESULT, &n);
            stats->fragments[queryKinds[i]] += static_cast<long long>(n);
        }
        queriesUsed = 0;
    }

    // The static batches of the running scenes, and of a scene loaded in the
    // background that waits to be shown, a few cells a frame.
    void syncBatches(SceneManager& scenes) {
        const auto& running = Engine::get().renderRegistry().renderers();
        const auto& waiting = staged.advance(scenes.builtBackgroundScene(), cache.batchCellSize(), kStagingBudgetMs);
        if (waiting.empty()) {
            cache.syncBatches(running);
            return;
        }
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<MeshRenderer*> all = running;
        all.insert(all.end(), waiting.begin(), waiting.end());
        cache.syncBatches(all);
        auto ms = [&] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        };
        staged.noteCost(ms());
        // With the cells made, the other renderers' meshes and textures.
        while (ms() < kStagingBudgetMs)
            if (MeshRenderer* r = staged.nextToUpload()) {
                if (!StaticBatcher::batchable(*r)) {
                    cache.mesh(r->mesh);
                    for (const MeshLod& l : r->lods) cache.mesh(l.mesh);
                }
                for (const Material& m : r->materials) texture(m.mainTexture);
            } else {
                break;
            }
    }
    GLuint particleTex = 0, skyFallbackTex = 0;
    GpuMesh skyDome;
    GLuint dynVao = 0, dynVbo = 0;  // particles
    GLuint uiVao = 0, uiVbo = 0;
    // The 2D passes' samplers: smoothed for pictures drawn at another size
    // than their own, nearest texel for the rest (a plain panel's white
    // pixel, glyphs placed texel for texel, a view stretched to whole
    // squares), which is the same picture for a fraction of the cost on a
    // software rasteriser.
    GLuint uiSampler = 0, uiSharpSampler = 0;
    // The stretched view's quad, in a buffer of its own: the canvas's
    // vertices can then be replaced while the rasteriser still reads it.
    GLuint stretchVao = 0, stretchVbo = 0;
    int stretchW = 0, stretchH = 0;  // the window pixels its quad covers
    uint64_t frame = 0;
    Stats* stats = nullptr;
    float renderScale = 1, drawDistance = 1e30f;
    GlRenderer::ViewStretch stretch = GlRenderer::ViewStretch::kAuto;

    // The 3D view's size below full scale, whether it is stretched sharp,
    // and the window pixels its stretch covers from the top left: the whole
    // window, or at a whole fraction the view's pixels times the factor,
    // which may run a few pixels past the right and bottom edges.
    struct ViewSize {
        int w, h;
        bool sharp;
        int coverW, coverH;
    };
    ViewSize viewSize(int w, int h) const {
        const int k = stretch == GlRenderer::ViewStretch::kSmooth ? 0 : wholeStretchFactor(renderScale);
        if (k > 0) {
            const int vw = (w + k - 1) / k, vh = (h + k - 1) / k;
            return {vw, vh, true, vw * k, vh * k};
        }
        const int vw = std::max(1, static_cast<int>(std::lround(w * renderScale)));
        const int vh = std::max(1, static_cast<int>(std::lround(h * renderScale)));
        return {vw, vh, stretch == GlRenderer::ViewStretch::kSharp, w, h};
    }
    bool particles = true;
    GlRenderer::Schedule schedule;
    // The smaller target the 3D view is drawn into at a render scale below 1.
    // Its colour is a texture, stretched over the frame as a quad by a
    // program of ours that only copies it (the canvas's program until that
    // is built in a quiet frame): a framebuffer blit would cost a shader
    // compile of the driver's own in every run on a software rasteriser
    // (about a tenth of a second of the first frame), where our programs are
    // kept between runs. Without the canvas's colour to interpolate and
    // multiply, the copy takes about 0.9 ms less of a two-core frame.
    GLuint viewFbo = 0, viewColor = 0, viewDepth = 0;
    int viewW = 0, viewH = 0;

    // Cameras over the main one whose last picture is still in the view's
    // target (Camera::redrawEvery): where and when each was drawn.
    // A camera's part of a target of w x h pixels.
    struct PixelRect {
        int x, y, w, h;
        bool operator==(const PixelRect&) const = default;
    };
    static PixelRect viewportPixels(const Camera& cam, int w, int h) {
        return {static_cast<int>(std::lround(cam.viewportX * w)), static_cast<int>(std::lround(cam.viewportY * h)),
                std::max(1, static_cast<int>(std::lround(cam.viewportW * w))),
                std::max(1, static_cast<int>(std::lround(cam.viewportH * h)))};
    }
    struct KeptPicture {
        PixelRect at;
        uint64_t generation;  // of the view's target
        uint64_t frame;
    };
    std::map<const Camera*, KeptPicture> kept;
    uint64_t viewGeneration = 0;
    // Whether camera `cam`, drawn at `at` of the view's target, may keep its
    // picture this frame; notes the frame when it must draw.
    bool keepsPicture(const Camera& cam, PixelRect at) {
        auto it = kept.find(&cam);
        if (it != kept.end()) {
            const KeptPicture& k = it->second;
            if (k.at == at && k.generation == viewGeneration &&
                frame - k.frame < static_cast<uint64_t>(cam.redrawEvery))
                return true;
        }
        if (kept.size() > 16) kept.clear();
        kept[&cam] = {at, viewGeneration, frame};
        return false;
    }

    void ensureViewTarget(int w, int h) {
        if (viewFbo && viewW == w && viewH == h) {
            // Bound every frame: drawn into the window's framebuffer instead,
            // the 3D view would be covered by the blit of a stale picture.
            glBindFramebuffer(GL_FRAMEBUFFER, viewFbo);
            return;
        }
        if (!viewFbo) {
            glGenFramebuffers(1, &viewFbo);
            glGenTextures(1, &viewColor);
            glGenRenderbuffers(1, &viewDepth);
        }
        glBindTexture(GL_TEXTURE_2D, viewColor);
        // On desktop GL its texels are kept in the window's own byte order
        // (blue, green, red, alpha): the unsized format with that data is
        // stored so, where GL_RGBA8 is stored red first whatever the data,
        // and the software rasteriser copies only such a texture onto the
        // window on its fast path (kViewCopyVertex). GLES 3.0 has no such
        // format without an extension.
        if (gles) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        else glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, viewDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, viewFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, viewColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, viewDepth);
        viewW = w;
        viewH = h;
        ++viewGeneration;  // its pixels are gone
    }

    // Whether the framebuffer bound for drawing has a depth buffer. The
    // window is opened without one (WindowApp::open): the software
    // rasteriser copies a picture onto a target on its fast path only where
    // it has none. There the 3D view goes into its own target at full scale
    // too, and is copied over texel for texel.
    static bool drawTargetHasDepth() {
        GLint fb = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fb);
        GLint type = GL_NONE;
        glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, fb ? GL_DEPTH_ATTACHMENT : GL_DEPTH,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        return type != GL_NONE;
    }
    // Whether the 3D view is drawn into its own target (and then copied or
    // stretched over the frame's target, bound now), and at what size.
    bool viewInOwnTarget() const { return renderScale < 0.999f || !drawTargetHasDepth(); }
    ViewSize viewSizeIn(bool ownTarget, int w, int h) const {
        if (renderScale < 0.999f) return viewSize(w, h);
        return {w, h, ownTarget, w, h};  // in its own target copied texel for texel
    }

    GLuint texture(const Texture& t) { return cache.texture(t); }
    static bool usesTexture(const Texture& t) { return GpuCache::usesTexture(t); }

    ~Impl() {
        if (viewFbo) {
            glDeleteFramebuffers(1, &viewFbo);
            glDeleteTextures(1, &viewColor);
            glDeleteRenderbuffers(1, &viewDepth);
        }
        skyDome.release();
        GLuint texs[] = {particleTex, skyFallbackTex};
        glDeleteTextures(2, texs);
        GLuint vaos[] = {dynVao, uiVao, stretchVao}, vbos[] = {dynVbo, uiVbo, stretchVbo};
        glDeleteVertexArrays(3, vaos);
        glDeleteBuffers(3, vbos);
        if (uiSampler) glDeleteSamplers(1, &uiSampler);
        if (uiSharpSampler) glDeleteSamplers(1, &uiSharpSampler);
        for (Program* p : litPrograms)
            if (p->id) glDeleteProgram(p->id);
        for (Program* p : {&sky, &particle, &ui, &uiFlat, &viewCopy})
            if (p->id) glDeleteProgram(p->id);
        if (!queries.empty()) glDeleteQueries(static_cast<GLsizei>(queries.size()), queries.data());
    }

    // ------------------------------------------------------- set-up
    bool init(bool useGles, std::string* err) {
        gles = useGles;
        // The order is the order of warming up: what most scenes draw first.
        recipes = {
            {&ui, shaders::kUiVertex, shaders::kUiFragment, ""},
            {&litPlain, shaders::kLitVertex, shaders::kLitFragment, "#define PLAIN 1\n"},
            {&litLayered, shaders::kLitVertex, shaders::kLitFragment, "#define LAYERED 1\n"},
            {&lit, shaders::kLitVertex, shaders::kLitFragment, ""},
            {&litGloss, shaders::kLitVertex, shaders::kLitFragment, "#define GLOSS 1\n"},
            {&litGlossPlain, shaders::kLitVertex, shaders::kLitFragment, "#define GLOSS 1\n#define PLAIN 1\n"},
            {&sky, shaders::kSkyVertex, shaders::kSkyFragment, ""},
            {&litCutout, shaders::kLitVertex, shaders::kLitFragment, "#define CUTOUT 1\n#define GLOSS 1\n"},
            {&litCutoutLayered, shaders::kLitVertex, shaders::kLitFragment,
             "#define CUTOUT 1\n#define GLOSS 1\n#define LAYERED 1\n"},
            {&particle, shaders::kParticleVertex, shaders::kParticleFragment, ""},
            // Until they are built the view's copy and the canvas's flat
            // quads go through the canvas's program.
            {&viewCopy, shaders::kViewCopyVertex, shaders::kViewCopyFragment, ""},
            {&uiFlat, shaders::kUiVertex, shaders::kUiFlatFragment, ""},
        };
        if (!buildProgram(ui, gles, shaders::kUiVertex, shaders::kUiFragment, err, "", programCache.get()))
            return false;

        Image dot(32, 32, "particle");
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const float dx = (x + 0.5f) / 16 - 1, dy = (y + 0.5f) / 16 - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float a = clampf(1 - d, 0.f, 1.f);
                uint8_t* p = dot.pixel(x, y);
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(255 * a * a * (3 - 2 * a));
            }
        particleTex = cache.uploadImage(dot);
        Image fallback = defaultSkyImage();
        fallback.mipmaps = false;  // see drawSky
        skyFallbackTex = cache.uploadImage(fallback);
        MeshPtr dome = makeSkyDome();
        skyDome.owner = dome;
        cache.uploadMesh(skyDome, *dome);

        glGenVertexArrays(1, &dynVao);
        glGenBuffers(1, &dynVbo);
        glBindVertexArray(dynVao);
        glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
        const GLsizei pst = 9 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, pst, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, pst, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, pst, reinterpret_cast<void*>(20));

        // The canvas's vertices and the stretched view's: position, texture
        // coordinate, colour.
        for (auto [vao, vbo] : {std::pair{&uiVao, &uiVbo}, std::pair{&stretchVao, &stretchVbo}}) {
            glGenVertexArrays(1, vao);
            glGenBuffers(1, vbo);
            glBindVertexArray(*vao);
            glBindBuffer(GL_ARRAY_BUFFER, *vbo);
            const GLsizei ust = 8 * sizeof(float);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, ust, reinterpret_cast<void*>(0));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ust, reinterpret_cast<void*>(8));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ust, reinterpret_cast<void*>(16));
        }
        glBindVertexArray(0);
        // The 2D passes' pictures, clamped at the edges.
        for (auto [sampler, filter] : {std::pair{&uiSampler, GL_LINEAR}, std::pair{&uiSharpSampler, GL_NEAREST}}) {
            glGenSamplers(1, sampler);
            glSamplerParameteri(*sampler, GL_TEXTURE_MIN_FILTER, filter);
            glSamplerParameteri(*sampler, GL_TEXTURE_MAG_FILTER, filter);
            glSamplerParameteri(*sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glSamplerParameteri(*sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        return true;
    }

    // ------------------------------------------------------- frame
    Lighting gatherLighting(SceneManager& scenes) {
        Lighting l;
        const Environment* env = nullptr;
        Scene* active = &scenes.activeScene();
        for (Environment* e : Engine::get().renderRegistry().environments()) {
            if (!isLive(*e)) continue;
            if (!env || &e->gameObject().scene() == active) env = e;
        }
        if (env) {
            l.ambient = {env->ambient.r, env->ambient.g, env->ambient.b};
            l.fogColor = {env->fogColor.r, env->fogColor.g, env->fogColor.b};
            l.fogStart = env->fogStart;
            l.fogEnd = std::max(env->fogEnd, env->fogStart + 0.01f);
            l.sky = env->sky;
        }
        for (Light* s : Engine::get().renderRegistry().lights()) {
            if (!isLive(*s)) continue;
            const Vec3 fwd = s->transform().forward();
            l.sunDir = (-fwd).normalized();
            l.sunColor = Vec3{s->color.r, s->color.g, s->color.b} * s->intensity;
            break;
        }
        return l;
    }

    void setCommonUniforms(Program& p, const Mat4& viewProj, Vec3 camPos, const Lighting& l, bool fog) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, viewProj.m.data());
        glUniform3f(p["uCamPos"], camPos.x, camPos.y, camPos.z);
        glUniform3f(p["uSunDir"], l.sunDir.x, l.sunDir.y, l.sunDir.z);
        glUniform3f(p["uSunColor"], l.sunColor.x, l.sunColor.y, l.sunColor.z);
        glUniform3f(p["uAmbient"], l.ambient.x, l.ambient.y, l.ambient.z);
        glUniform3f(p["uFogColor"], l.fogColor.x, l.fogColor.y, l.fogColor.z);
        if (fog) glUniform2f(p["uFog"], l.fogStart, l.fogEnd);
        else glUniform2f(p["uFog"], 1e7f, 2e7f);
        glUniform1i(p["uTex"], 0);
    }

    // Face culling and winding as last set, so that draws change them only
    // when they must.
    struct CullState {
        bool cullOn = true, cwFront = true;
        void setCull(bool on) {
            if (on == cullOn) return;
            cullOn = on;
            if (cullOn) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
        }
        void setClockwise(bool cw) {
            if (cw == cwFront) return;
            cwFront = cw;
            glFrontFace(cwFront ? GL_CW : GL_CCW);
        }
    };

    void applyLook(Program& p, bool unlit, bool doubleSided, float specular, CullState& cs) {
        const float u = unlit ? 1.f : 0.f, two = doubleSided ? 1.f : 0.f;
        if (p.last.unlit != u) glUniform1f(p["uUnlit"], p.last.unlit = u);
        if (p.last.twoSided != two) glUniform1f(p["uTwoSided"], p.last.twoSided = two);
        if (p.last.specular != specular) glUniform1f(p["uSpecular"], p.last.specular = specular);
        cs.setCull(!doubleSided);
    }

    // Model and normal matrices of the identity and a white colour: the
    // static batches are in world space with their colours in the vertices.
    void setIdentityModel(Program& p) {
        if (p.last.identityModel) return;
        static const Mat4 ident;
        static const auto identN = ident.normalMatrix();
        glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, ident.m.data());
        glUniformMatrix3fv(p["uNormalMat"], 1, GL_FALSE, identN.data());
        glUniform4f(p["uColor"], 1, 1, 1, 1);
        p.last.identityModel = true;
    }

    void drawItem(Program& p, const DrawItem& it, CullState& cs) {
        const Material& m = *it.material;
        glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, it.model.m.data());
        const auto nm = it.model.normalMatrix();
        glUniformMatrix3fv(p["uNormalMat"], 1, GL_FALSE, nm.data());
        glUniform4f(p["uColor"], m.color.r, m.color.g, m.color.b, m.color.a);
        p.last.identityModel = false;
        applyLook(p, m.unlit, m.doubleSided, m.specular, cs);
        cs.setClockwise(!it.mirrored);
        glBindTexture(GL_TEXTURE_2D, texture(m.mainTexture));
        glBindVertexArray(it.mesh->vao);
        const auto& r = it.mesh->submeshes[it.submesh];
        glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(r.first) * 4));
        ++stats->drawCalls;
        stats->triangles += r.count / 3;
    }

    // What one camera sees this frame.
    struct CameraView {
        int x = 0, y = 0, w = 1, h = 1;  // viewport in pixels of the 3D view
        Vec3 pos;
        Quat rot;
        Mat4 proj, viewProj;
        Frustum frustum;
        bool fog = true;
        float drawDist = 1e30f;
        bool orthographic = false;
        // Pixels a metre covers: at a metre's distance through a perspective
        // camera, anywhere through an orthographic one.
        float pixelsPerMetre = 1;

        // Whether a box would cover less than about a pixel and a half: not
        // worth its triangles (far lamp posts and bins, the minimap's props).
        static constexpr float kMinRadiusPixels = 0.75f;
        bool tooSmall(const Aabb& b) const {
            const float r = b.extents().length() * pixelsPerMetre;
            if (orthographic) return r < kMinRadiusPixels;
            return r < kMinRadiusPixels * distance(b.center(), pos);
        }
        // Which of a renderer's meshes this camera draws: the one for its
        // distance; an orthographic camera, looking down from afar, the
        // coarsest. -1: none (past its cull distance).
        int levelOf(const MeshRenderer& r, float dist) const {
            const int levels = static_cast<int>(r.lods.size());
            if (orthographic) return levels;
            if (r.cullDistance > 0 && dist >= r.cullDistance) return -1;
            int level = 0;
            while (level < levels && dist >= r.lods[level].fromDistance) ++level;
            return level;
        }
        // What the camera makes of a static piece: not drawn here (another
        // level of its renderer is, or it is past the draw distance), of a
        // level drawn here but out of sight (outside the frustum, or too
        // small to see), or in sight. The same tests as for a moving
        // renderer, with the distance worked out once.
        enum class Sight { kNotDrawn, kOutOfSight, kInSight };
        Sight sightOf(const BatchPiece& p) const {
            const float d = distance(p.bounds.center(), pos);
            if (orthographic ? !p.coarsest : (d < p.nearDistance || d >= p.farDistance)) return Sight::kNotDrawn;
            if (d - p.radius > drawDist) return Sight::kNotDrawn;
            const float px = p.radius * pixelsPerMetre;
            if (px < kMinRadiusPixels * (orthographic ? 1 : d) || !frustum.intersects(p.bounds))
                return Sight::kOutOfSight;
            return Sight::kInSight;
        }
    };

    // Solid things in draw order, near first within it, so the depth test
    // saves shading what is hidden; the ground (flat static pieces: streets,
    // pavements, lawns) after what stands on it, so that the ground hidden
    // behind houses and under cars is turned away by the depth test instead
    // of being shaded and covered.
    struct SolidDraw {
        int order;
        bool ground;
        float dist;
        const DrawItem* item;
        const GpuBatch* batch;
        uint32_t first = 0, count = 0;  // a run of a batch's indices
    };
    // A run of static pieces lying flat: much wider than it is tall.
    static bool lyingFlat(const Aabb& b) {
        const Vec3 e = b.extents();
        return e.y * 4 < std::max(e.x, e.z);
    }

    // The camera's lists, kept from frame to frame so that their memory is
    // reused; so are the frame's.
    std::vector<DrawItem> opaque, cutout, transparent;
    std::vector<SolidDraw> solids;
    std::vector<Camera*> frameCameras;
    std::vector<Placed> frameDynamics;
    std::vector<float> particleVertices, uiVertices;

    // Viewport and scissor of the camera; depth cleared (and colour, unless
    // the sky covers every pixel left).
    CameraView setViewportAndClear(const Camera& cam, int w, int h, const Lighting& light) {
        CameraView v;
        const PixelRect at = viewportPixels(cam, w, h);
        v.x = at.x, v.y = at.y, v.w = at.w, v.h = at.h;
        glViewport(v.x, v.y, v.w, v.h);
        glEnable(GL_SCISSOR_TEST);
        glScissor(v.x, v.y, v.w, v.h);
        glDepthMask(GL_TRUE);
        const bool skyCovers = light.sky && !cam.orthographic;
        glClearColor(cam.background.r, cam.background.g, cam.background.b, 1);
        glClear(skyCovers ? GL_DEPTH_BUFFER_BIT : (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
        return v;
    }

    // GLES has only the single-precision call.
    void clearDepthTo(float d) const {
        if (gles) glClearDepthf(d);
        else glClearDepth(d);
    }

    // Where cameras drawn later will clear and paint over this one (the
    // minimap), its depth is set nearest, so that what this camera draws
    // there is turned away by the depth test rather than shaded and covered.
    void maskLaterViewports(const CameraView& v, std::span<Camera* const> later, int w, int h, const Lighting& light) {
        bool any = false;
        for (const Camera* c : later) {
            if (light.sky && !c->orthographic) continue;  // leaves its colour to the sky, which may not draw
            const int x0 = std::max(v.x, static_cast<int>(std::lround(c->viewportX * w)));
            const int y0 = std::max(v.y, static_cast<int>(std::lround(c->viewportY * h)));
            const int x1 = std::min(v.x + v.w, static_cast<int>(std::lround((c->viewportX + c->viewportW) * w)));
            const int y1 = std::min(v.y + v.h, static_cast<int>(std::lround((c->viewportY + c->viewportH) * h)));
            if (x1 <= x0 || y1 <= y0) continue;
            any = true;
            glScissor(x0, y0, x1 - x0, y1 - y0);
            clearDepthTo(0);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        if (!any) return;
        clearDepthTo(1);
        glScissor(v.x, v.y, v.w, v.h);
    }

    // Projection, view, frustum and how far the camera draws.
    void setCameraMatrices(const Camera& cam, const Lighting& light, CameraView& v) {
        const Transform& ct = cam.transform();
        v.pos = ct.position();
        v.rot = ct.rotation();
        const float aspect = static_cast<float>(v.w) / static_cast<float>(v.h);
        const float nearZ = std::max(0.01f, cam.nearClip);
        const float farZ = std::max(nearZ + 0.1f, cam.farClip);
        v.proj = cam.orthographic ? Mat4::orthographic(cam.orthographicSize, aspect, nearZ, farZ)
                                  : Mat4::perspective(clampf(cam.fieldOfView, 1, 179), aspect, nearZ, farZ);
        v.viewProj = v.proj * viewMatrix(v.pos, v.rot);
        v.frustum = Frustum::fromViewProjection(v.viewProj);
        v.fog = !cam.orthographic;
        v.orthographic = cam.orthographic;
        v.pixelsPerMetre = cam.orthographic
                               ? v.h / (2 * std::max(cam.orthographicSize, 1e-3f))
                               : v.h / (2 * std::tan(clampf(cam.fieldOfView, 1, 179) * 0.5f * 3.14159265f / 180.f));
        // Past the end of the fog everything is fog colour: not worth drawing.
        v.drawDist = std::min(v.fog ? light.fogEnd * 1.02f : 1e30f, drawDistance);
        // Programs not built yet get these when first used (useLit).
        for (Program* p : litPrograms)
            if (p->id) setCommonUniforms(*p, v.viewProj, v.pos, light, v.fog);
    }

    // The camera being drawn, for the lit programs built during it.
    const CameraView* currentView = nullptr;
    const Lighting* currentLight = nullptr;

    // Puts a lit program in use; one not built yet is built now and given
    // the camera's uniforms. False when it does not build here.
    bool useLit(Program& p) {
        if (p.id) {
            glUseProgram(p.id);
            return true;
        }
        if (!ensure(p) || !currentView) return false;
        setCommonUniforms(p, currentView->viewProj, currentView->pos, *currentLight, currentView->fog);
        return true;
    }

    // The moving renderers this camera sees, sorted into opaque, cut-out and
    // transparent submeshes.
    void gatherDynamicItems(const Camera& cam, const CameraView& v, const std::vector<Placed>& dynamics) {
        opaque.clear();
        cutout.clear();
        transparent.clear();
        static const Material kDefault;
        for (const Placed& pl : dynamics) {
            const GpuMesh* gm = pl.mesh;
            MeshRenderer* r = pl.renderer;
            if (!(cam.cullingMask & (1u << (r->layer & 31)))) continue;
            const Aabb& wb = pl.bounds;
            const float dist = distance(wb.center(), v.pos);
            const int level = v.levelOf(*r, dist);
            if (level < 0 || !v.frustum.intersects(wb) || dist - wb.extents().length() > v.drawDist || v.tooSmall(wb)) {
                ++stats->renderersCulled;
                continue;
            }
            // A level without a mesh shows nothing, as in the batches.
            if (level > 0 && !(gm = cache.mesh(r->lods[level - 1].mesh))) {
                ++stats->renderersCulled;
                continue;
            }
            ++stats->renderersDrawn;
            for (size_t i = 0; i < gm->submeshes.size(); ++i) {
                if (gm->submeshes[i].count == 0) continue;
                const Material* m =
                    r->materials.empty() ? &kDefault : &r->materials[std::min(i, r->materials.size() - 1)];
                DrawItem item{gm, static_cast<int>(i), m, pl.model, dist, pl.mirrored};
                if (m->transparent || m->color.a < 0.999f) transparent.push_back(item);
                else if (m->alphaCutout) cutout.push_back(item);
                else opaque.push_back(item);
            }
        }
        for (const auto* list : {&opaque, &cutout})
            for (const DrawItem& it : *list)
                solids.push_back({it.material->drawOrder, false, it.distance, &it, nullptr});
    }

    // The static batches in view: only their visible pieces, in runs of
    // neighbours; each run takes its place in the near-to-far order.
    void gatherStaticRuns(const CameraView& v) {
        for (const auto& [key, gc] : cache.cells()) {
            const float d = distance(gc.bounds.center(), v.pos) - gc.bounds.extents().length();
            if (!v.frustum.intersects(gc.bounds) || d > v.drawDist) {
                stats->batchesCulled += static_cast<int>(gc.batches.size());
                continue;
            }
            for (const GpuBatch& b : gc.batches) {
                if (!v.frustum.intersects(b.bounds)) {
                    ++stats->batchesCulled;
                    continue;
                }
                ++stats->batchesDrawn;
                const size_t n = b.pieces.size();
                size_t k = 0;
                while (k < n) {
                    if (v.sightOf(b.pieces[k]) != CameraView::Sight::kInSight) {
                        ++k;
                        continue;
                    }
                    Aabb runBounds = b.pieces[k].bounds;
                    const uint32_t first = b.pieces[k].first;
                    uint32_t end = first + b.pieces[k].count;
                    // A run goes on over a few hidden pieces between visible
                    // ones (out of the frustum or too small to see, of a
                    // level drawn here): their triangles cost the driver
                    // less than another draw would. It stops at a piece of
                    // a level not drawn here, which must not show.
                    uint32_t carried = 0;
                    for (size_t j = ++k; j < n && b.pieces[j].first == end + carried; ++j) {
                        const BatchPiece& p = b.pieces[j];
                        const CameraView::Sight sight = v.sightOf(p);
                        if (sight == CameraView::Sight::kInSight) {
                            end = p.first + p.count;
                            runBounds.add(p.bounds);
                            carried = 0;
                            k = j + 1;
                        } else if (sight == CameraView::Sight::kOutOfSight && carried + p.count <= kCarriedIndices) {
                            carried += p.count;
                        } else {
                            break;
                        }
                    }
                    const float rd = std::max(0.f, distance(runBounds.center(), v.pos) - runBounds.extents().length());
                    solids.push_back({b.look.drawOrder, lyingFlat(runBounds), rd, nullptr, &b, first, end - first});
                }
            }
        }
    }

    void drawSolids(CullState& cs) {
        std::sort(solids.begin(), solids.end(), [](const SolidDraw& a, const SolidDraw& b) {
            if (a.order != b.order) return a.order < b.order;
            return a.ground != b.ground ? b.ground : a.dist < b.dist;
        });
        Program* current = nullptr;
        int flushedAt = stats->triangles;
        for (const SolidDraw& d : solids) {
            // The software rasteriser's threads start on each part of the
            // solids once it is sent, instead of waiting for all of them:
            // they shade the near things while this thread still sets up
            // the far ones.
            if (schedule.trianglesPerFlush > 0 && stats->triangles - flushedAt >= schedule.trianglesPerFlush) {
                glFlush();
                ++stats->flushes;
                flushedAt = stats->triangles;
            }
            const bool isCutout = d.item ? d.item->material->alphaCutout : d.batch->look.cutout;
            const float gloss = d.item ? d.item->material->specular : d.batch->look.specular;
            const bool layered = d.batch && d.batch->look.layered();
            const bool textured =
                d.item ? usesTexture(d.item->material->mainTexture) : layered || usesTexture(d.batch->look.texture);
            Program& p = programFor(isCutout, gloss, textured, layered);
            if (&p != current) {
                if (!useLit(p)) continue;
                current = &p;
            }
            if (!probeBegin(kindOf(p))) continue;
            if (d.item) {
                drawItem(p, *d.item, cs);
                probeEnd();
                continue;
            }
            const GpuBatch& b = *d.batch;
            cs.setClockwise(true);
            setIdentityModel(p);
            applyLook(p, b.look.unlit, b.look.doubleSided, b.look.specular, cs);
            if (layered) glBindTexture(GL_TEXTURE_2D_ARRAY, b.layers);
            else glBindTexture(GL_TEXTURE_2D, texture(b.look.texture));
            glBindVertexArray(b.vao);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(d.count), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(d.first) * 4));
            probeEnd();
            ++stats->drawCalls;
            stats->triangles += static_cast<int>(d.count) / 3;
        }
        glVertexAttrib4f(3, 1, 1, 1, 1);
    }

    // Transparent things, far first, without writing depth.
    void drawTransparent(CullState& cs) {
        if (transparent.empty()) return;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        std::sort(transparent.begin(), transparent.end(),
                  [](const DrawItem& a, const DrawItem& b) { return a.distance > b.distance; });
        for (const DrawItem& it : transparent) {
            Program& p = programFor(false, it.material->specular, usesTexture(it.material->mainTexture));
            if (!useLit(p) || !probeBegin(GlRenderer::kTransparent)) continue;
            drawItem(p, it, cs);
            probeEnd();
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    void drawCamera(const Camera& cam, int w, int h, const Lighting& light, const std::vector<Placed>& dynamics,
                    std::span<Camera* const> later) {
        CameraView v = setViewportAndClear(cam, w, h, light);
        maskLaterViewports(v, later, w, h, light);
        setCameraMatrices(cam, light, v);
        currentView = &v;
        currentLight = &light;

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        CullState cs;
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glVertexAttrib4f(3, 1, 1, 1, 1);

        solids.clear();
        gatherDynamicItems(cam, v, dynamics);
        gatherStaticRuns(v);
        drawSolids(cs);
        // The software rasteriser starts on what it has while the rest is
        // sent: without a flush its threads would wait for the whole frame.
        glFlush();
        // The sky fills what is left, on the far plane.
        if (light.sky && !cam.orthographic && probeBegin(GlRenderer::kSky)) {
            drawSky(*light.sky, v.proj, v.rot, light);
            probeEnd();
            cs.cullOn = true;  // the sky leaves culling on
        }
        drawTransparent(cs);
        cs.setClockwise(true);
        if (particles && probeBegin(GlRenderer::kParticles)) {
            drawParticles(v.viewProj, v.pos, v.rot, light, v.fog, v.frustum);
            probeEnd();
        }
        glDisable(GL_SCISSOR_TEST);
        currentView = nullptr;
        currentLight = nullptr;
    }

    void drawSky(const Material& skyMat, const Mat4& proj, Quat camRot, const Lighting& light) {
        if (!ensure(sky)) return;
        glUseProgram(sky.id);
        // The dome follows the camera, so only its turn matters.
        const Mat4 viewRot = viewMatrix({0, 0, 0}, camRot);
        const Mat4 vp = proj * viewRot;
        const Mat4 model = Mat4::rotation(skyRotation(skyMat));
        glUniformMatrix4fv(sky["uViewProj"], 1, GL_FALSE, vp.m.data());
        glUniformMatrix4fv(sky["uModel"], 1, GL_FALSE, model.m.data());
        glUniform4f(sky["uColor"], skyMat.color.r, skyMat.color.g, skyMat.color.b, 1);
        glUniform3f(sky["uFogColor"], light.fogColor.x, light.fogColor.y, light.fogColor.z);
        glUniform1i(sky["uTex"], 0);
        // Without smaller levels: the sky's picture is stretched over the
        // dome, larger on the screen than it is but at the very top, and a
        // fragment that need not work out its level costs about an eighth
        // less on the software rasteriser.
        glBindTexture(GL_TEXTURE_2D, skyMat.mainTexture ? cache.texture(skyMat.mainTexture, false) : skyFallbackTex);
        glDisable(GL_CULL_FACE);  // seen from inside
        glDepthMask(GL_FALSE);
        glBindVertexArray(skyDome.vao);
        glDrawElements(GL_TRIANGLES, skyDome.submeshes[0].count, GL_UNSIGNED_INT, nullptr);
        ++stats->drawCalls;
        glDepthMask(GL_TRUE);
        glEnable(GL_CULL_FACE);
        glUseProgram(lit.id);
    }

    void drawParticles(const Mat4& viewProj, Vec3 camPos, Quat camRot, const Lighting& light, bool fog,
                       const Frustum& frustum) {
        std::vector<float>& v = particleVertices;
        v.clear();
        const Vec3 right = camRot * Vec3::right(), up = camRot * Vec3::up();
        for (ParticleSystem* ps : Engine::get().renderRegistry().particleSystems()) {
            if (!isLive(*ps) || ps->particles().empty()) continue;
            for (const auto& p : ps->particles()) {
                if (!frustum.contains(p.position) && distance(p.position, camPos) > p.size * 2) continue;
                const float t = clampf(p.age / p.life, 0.f, 1.f);
                const float a = ps->color.a * (1 - t) * std::min(1.f, t * 8 + 0.2f);
                const Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
                const Vec3 c[4] = {p.position - r - u, p.position - r + u, p.position + r + u, p.position + r - u};
                const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
                const int order[6] = {0, 1, 2, 0, 2, 3};
                for (int k : order)
                    v.insert(v.end(),
                             {c[k].x, c[k].y, c[k].z, uv[k][0], uv[k][1], ps->color.r, ps->color.g, ps->color.b, a});
                ++stats->particles;
            }
        }
        if (v.empty() || !ensure(particle)) return;
        glUseProgram(particle.id);
        glUniformMatrix4fv(particle["uViewProj"], 1, GL_FALSE, viewProj.m.data());
        glUniform3f(particle["uCamPos"], camPos.x, camPos.y, camPos.z);
        glUniform3f(particle["uFogColor"], light.fogColor.x, light.fogColor.y, light.fogColor.z);
        if (fog) glUniform2f(particle["uFog"], light.fogStart, light.fogEnd);
        else glUniform2f(particle["uFog"], 1e7f, 2e7f);
        glUniform1i(particle["uTex"], 0);
        glBindTexture(GL_TEXTURE_2D, particleTex);
        glBindVertexArray(dynVao);
        glBindBuffer(GL_ARRAY_BUFFER, dynVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 9));
        ++stats->drawCalls;
        glEnable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }

    // One draw of a single triangle, into one pixel, for each program and
    // state the scene waiting to be shown will draw with: the software
    // rasteriser compiles its code for a state when a draw first uses it,
    // and that is done here, in a loading frame, rather than in the scene's
    // first frame. The loading frame draws over the pixel.
    void warmUpStaged(SceneManager& scenes, int w, int h) {
        staged.markWarmedUp();
        Scene* scene = scenes.builtBackgroundScene();
        if (!scene) return;
        GLint target = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
        const bool ownTarget = viewInOwnTarget();
        const ViewSize view = viewSizeIn(ownTarget, w, h);
        const int vw = view.w, vh = view.h;
        // Where the 3D view will be drawn.
        if (ownTarget) ensureViewTarget(vw, vh);
        glViewport(0, 0, vw, vh);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        CullState cs;
        const Lighting light;
        const Mat4 ident;
        struct Key {
            const Program* p;
            bool doubleSided, transparent;
        };
        std::vector<Key> done;
        auto draw = [&](Program& p, bool doubleSided, bool transparent, const Texture& tex, GLuint layers, GLuint vao,
                        GLsizei first) {
            for (const Key& k : done)
                if (k.p == &p && k.doubleSided == doubleSided && k.transparent == transparent) return;
            done.push_back({&p, doubleSided, transparent});
            if (!ensure(p)) return;
            setCommonUniforms(p, ident, {0, 0, 0}, light, true);
            setIdentityModel(p);
            applyLook(p, false, doubleSided, 0, cs);
            if (transparent) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            if (layers) glBindTexture(GL_TEXTURE_2D_ARRAY, layers);
            else glBindTexture(GL_TEXTURE_2D, texture(tex));
            glBindVertexArray(vao);
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, reinterpret_cast<void*>(size_t(first) * 4));
            if (transparent) {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
        };
        for (const auto& [key, cell] : cache.cells())
            for (const GpuBatch& b : cell.batches)
                if (b.count >= 3)
                    draw(programFor(b.look.cutout, b.look.specular, b.look.layered() || usesTexture(b.look.texture),
                                    b.look.layered()),
                         b.look.doubleSided, false, b.look.texture, b.look.layered() ? b.layers : 0, b.vao, 0);
        for (MeshRenderer* r : staged.renderers()) {
            if (StaticBatcher::batchable(*r)) continue;
            const GpuMesh* gm = cache.mesh(r->mesh);
            if (!gm) continue;
            for (size_t i = 0; i < gm->submeshes.size() && !r->materials.empty(); ++i) {
                if (gm->submeshes[i].count < 3) continue;
                const Material& m = r->materials[std::min(i, r->materials.size() - 1)];
                const bool transparent = m.transparent || m.color.a < 0.999f;
                draw(programFor(m.alphaCutout && !transparent, m.specular, usesTexture(m.mainTexture)), m.doubleSided,
                     transparent, m.mainTexture, 0, gm->vao, gm->submeshes[i].first);
            }
        }
        for (Environment* e : scene->findObjectsOfType<Environment>())
            if (e->sky) drawSky(*e->sky, ident, Quat::identity(), light);
        cs.setClockwise(true);
        if (!cs.cullOn) glEnable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glBindVertexArray(0);
    }

    // The 3D view's texture over the whole frame (its `view` size), smoothed
    // or sharp. Nothing is blended.
    void drawViewStretched(int w, int h, const ViewSize& view) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        Program& p = viewCopy.id ? viewCopy : ui;
        glUseProgram(p.id);
        glUniform2f(p["uScreen"], static_cast<float>(w), static_cast<float>(h));
        glUniform1i(p["uTex"], 0);
        glBindVertexArray(stretchVao);
        if (view.coverW != stretchW || view.coverH != stretchH) {
            const float fw = static_cast<float>(view.coverW), fh = static_cast<float>(view.coverH);
            // Window pixels from the top left; the texture's first row is
            // the view's bottom.
            const float v[] = {0, 0, 0, 1, 1, 1, 1, 1, fw, 0,  1, 1, 1, 1, 1, 1, fw, fh, 1, 0, 1, 1, 1, 1,
                               0, 0, 0, 1, 1, 1, 1, 1, fw, fh, 1, 0, 1, 1, 1, 1, 0,  fh, 0, 0, 1, 1, 1, 1};
            glBindBuffer(GL_ARRAY_BUFFER, stretchVbo);
            glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_STATIC_DRAW);
            stretchW = view.coverW;
            stretchH = view.coverH;
        }
        glBindTexture(GL_TEXTURE_2D, viewColor);
        glBindSampler(0, view.sharp ? uiSharpSampler : uiSampler);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindSampler(0, 0);
        ++stats->drawCalls;
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }

    // Whether a canvas picture's texels are the same along each way over a
    // part of it (columns c0..c1, rows r0..r1, ends excluded): then
    // smoothing along that way mixes equal texels. Kept per picture version
    // and part: the middle and edges of a rounded box (nine slices) are
    // asked about every frame.
    struct Flatness {
        std::weak_ptr<Image> image;  // a new picture at the same address is not taken for it
        bool acrossColumns, acrossRows;
        bool opaque;   // every texel of the part
        bool uniform;  // every texel of the part the same, as sampled
        Color texel;   // then that texel, as sampled
    };
    std::map<std::tuple<const Image*, uint64_t, int, int, int, int>, Flatness> flatness;

    const Flatness& flatnessOf(const Texture& t, bool alphaOnly, int c0, int c1, int r0, int r1) {
        const auto key = std::make_tuple(t.get(), t->version, c0, c1, r0, r1);
        auto it = flatness.find(key);
        if (it != flatness.end() && it->second.image.lock() == t) return it->second;
        if (flatness.size() > 1024) flatness.clear();
        auto same = [&](int xa, int ya, int xb, int yb) {
            const uint8_t *a = t->pixel(xa, ya), *b = t->pixel(xb, yb);
            return alphaOnly ? a[3] == b[3] : std::memcmp(a, b, 4) == 0;
        };
        Flatness f{t, true, true, true, true, {}};
        for (int y = r0; y < r1; ++y)
            for (int x = c0; x < c1; ++x) {
                f.acrossColumns = f.acrossColumns && same(x, y, c0, y);
                f.acrossRows = f.acrossRows && same(x, y, x, r0);
                f.uniform = f.uniform && same(x, y, c0, r0);
                f.opaque = f.opaque && t->pixel(x, y)[3] == 255;
            }
        // A coverage picture (glyphs) is sampled white with its alpha.
        const uint8_t* first = t->pixel(c0, r0);
        f.texel = alphaOnly ? Color{1, 1, 1, first[3] / 255.f}
                            : Color{first[0] / 255.f, first[1] / 255.f, first[2] / 255.f, first[3] / 255.f};
        return flatness.insert_or_assign(key, f).first->second;
    }

    // Whether nearest-texel sampling gives a quad the same pixels as smoothed
    // sampling. Each way across the quad, either every pixel's centre falls
    // on a texel's centre (the picture placed on whole pixels at its own
    // size: glyphs) or the texels the smoothing reaches are all alike along
    // that way (a plain quad's one white texel, the middle and edges of a
    // rounded box); a rounded box's corners drawn bigger are smoothed.
    // Opaque: a quad of full colour whose texels are all opaque needs no
    // blending (the middle of a rounded box). Flat: every texel the quad's
    // sampling reaches is the same, so each of its pixels is that texel
    // times the quad's colour (`flatColour`), and the texture need not be
    // looked up at all (the middle of a rounded box, a plain quad).
    struct QuadLook {
        bool sharp, opaque;
        bool flat = false;
        Color flatColour{};
    };
    QuadLook lookOf(const UiQuad& q) {
        const bool fullColour = q.color.a >= 1;
        if (!q.texture) return {true, fullColour, true, q.color};
        const Texture& t = q.texture;
        if (t->width <= 0 || t->height <= 0 || t->rgba.size() < size_t(t->width) * t->height * 4) return {false, false};
        const float tw = static_cast<float>(t->width), th = static_cast<float>(t->height);
        auto whole = [](float v) { return std::fabs(v - std::round(v)) < 1e-3f; };
        const bool texelsAcross =
            whole(q.x0) && whole(q.u0 * tw) && std::fabs((q.x1 - q.x0) - (q.u1 - q.u0) * tw) < 1e-3f;
        const bool texelsDown =
            whole(q.y0) && whole(q.v0 * th) && std::fabs((q.y1 - q.y0) - (q.v1 - q.v0) * th) < 1e-3f;
        if (texelsAcross && texelsDown && q.alphaTexture) return {true, false};  // glyphs: their edges are soft
        // The texels smoothed sampling reaches from inside the quad: one more
        // on each side of those its corners fall on.
        auto reach = [](float a, float b, int n, int& lo, int& hi) {
            lo = std::clamp(static_cast<int>(std::floor(std::min(a, b) * n - 0.5f)), 0, n);
            hi = std::clamp(static_cast<int>(std::floor(std::max(a, b) * n - 0.5f)) + 2, 0, n);
        };
        int c0, c1, r0, r1;
        reach(q.u0, q.u1, t->width, c0, c1);
        reach(q.v0, q.v1, t->height, r0, r1);
        if (c1 <= c0 || r1 <= r0) return {false, false};
        const Flatness& f = flatnessOf(t, q.alphaTexture, c0, c1, r0, r1);
        const Color c{q.color.r * f.texel.r, q.color.g * f.texel.g, q.color.b * f.texel.b, q.color.a * f.texel.a};
        return {(texelsAcross || f.acrossColumns) && (texelsDown || f.acrossRows), fullColour && f.opaque, f.uniform,
                c};
    }

    // The canvas: one draw per run of quads that share a picture. A quad
    // joins the last run of its picture when nothing drawn since overlaps
    // it, so the picture on the screen is the same as drawing the quads one
    // by one, with a few draws instead of one per change of picture. Opaque
    // quads (bars, backdrops, the middles of rounded boxes) go in runs of
    // their own, written without blending; quads that cannot be seen are not
    // sent. Quads whose picture comes out the same either way (lookOf) are
    // sampled nearest, the rest smoothed; flat ones go in runs of their own
    // (whatever their picture) drawn by a program that only writes the
    // colour, once it is built.
    //
    // In two steps: the runs are made and their vertices sent
    // (prepareUi), then drawn (drawPreparedUi). With the 3D view in a target
    // of its own the first step goes before the stretch, which has to wait
    // for the view to be drawn: this thread makes the canvas meanwhile.
    struct UiRun {
        GLuint tex;  // none for flat quads
        // What draws it: the canvas's program (a picture times a colour), the
        // flat one (the colour alone), or the view's copy program (white
        // quads: the picture alone).
        enum Drawn { kPicture, kFlat, kCopy } drawn;
        bool sharp;
        bool blend;
        float x0, y0, x1, y1;  // the bounds of its quads
        struct Entry {
            const UiQuad* quad;
            Color color;  // of its pixels: a flat quad's own times its texel
        };
        std::vector<Entry> quads;
        // Whether a quad overlaps one of its quads (their bounds first).
        bool overlaps(const UiQuad& q) const {
            auto meets = [&q](float ax0, float ay0, float ax1, float ay1) {
                return q.x0 < ax1 && ax0 < q.x1 && q.y0 < ay1 && ay0 < q.y1;
            };
            if (!meets(x0, y0, x1, y1)) return false;
            for (const Entry& e : quads)
                if (meets(e.quad->x0, e.quad->y0, e.quad->x1, e.quad->y1)) return true;
            return false;
        }
    };
    std::vector<UiRun> uiRuns;
    void prepareUi(const UiDrawList& list) {
        using Run = UiRun;
        std::vector<Run>& runs = uiRuns;
        runs.clear();
        const UiQuad* previous = nullptr;  // a text's glyphs come one after another
        GLuint picture = 0;
        const bool flatReady = uiFlat.id != 0, copyReady = viewCopy.id != 0;
        for (const UiQuad& q : list.quads) {
            if (q.color.a <= 0 || q.x1 <= q.x0 || q.y1 <= q.y0) continue;
            if (!previous || previous->texture != q.texture || previous->alphaTexture != q.alphaTexture)
                picture = cache.texture(q.texture, false, q.alphaTexture);
            previous = &q;
            const QuadLook look = lookOf(q);
            const bool flat = flatReady && look.flat;
            const GLuint tex = flat ? 0 : picture;
            const bool sharp = flat || look.sharp, blend = !look.opaque;
            // The rasteriser's fast path draws a picture times a colour wrong
            // (kUiVertex), but a picture alone right, and most text is white.
            const bool white =
                !flat && copyReady && q.color.r == 1 && q.color.g == 1 && q.color.b == 1 && q.color.a == 1;
            const Run::Drawn drawn = flat ? Run::kFlat : white ? Run::kCopy : Run::kPicture;
            stats->uiQuadsFlat += flat;
            stats->uiQuadsSharp += sharp;
            stats->uiQuadsOpaque += look.opaque;
            Run* into = nullptr;
            for (size_t i = runs.size(); i-- > 0;) {
                Run& r = runs[i];
                if (r.drawn == drawn && r.tex == tex && r.sharp == sharp && r.blend == blend) {
                    into = &r;
                    break;
                }
                if (r.overlaps(q)) break;
            }
            if (!into) into = &runs.emplace_back(Run{tex, drawn, sharp, blend, q.x0, q.y0, q.x1, q.y1, {}});
            into->x0 = std::min(into->x0, q.x0);
            into->y0 = std::min(into->y0, q.y0);
            into->x1 = std::max(into->x1, q.x1);
            into->y1 = std::max(into->y1, q.y1);
            into->quads.push_back({&q, flat ? look.flatColour : q.color});
        }
        std::vector<float>& v = uiVertices;
        v.clear();
        for (const Run& r : runs)
            for (const Run::Entry& e : r.quads) {
                const UiQuad* q = e.quad;
                const Color& col = e.color;
                // The canvas counts v downwards; textures are stored bottom-up.
                const float u0 = q->u0, u1 = q->u1, v0 = 1 - q->v0, v1 = 1 - q->v1;
                const float c[4][4] = {
                    {q->x0, q->y0, u0, v0}, {q->x1, q->y0, u1, v0}, {q->x1, q->y1, u1, v1}, {q->x0, q->y1, u0, v1}};
                const int order[6] = {0, 1, 2, 0, 2, 3};
                for (int k : order) v.insert(v.end(), {c[k][0], c[k][1], c[k][2], c[k][3], col.r, col.g, col.b, col.a});
            }
        stats->uiQuads += static_cast<int>(list.quads.size());
        if (runs.empty()) return;
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STREAM_DRAW);
    }
    void drawPreparedUi(int w, int h) {
        const std::vector<UiRun>& runs = uiRuns;
        if (runs.empty()) return;
        glViewport(0, 0, w, h);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindVertexArray(uiVao);
        bool blending = false, sharpened = false;
        glBindSampler(0, uiSampler);
        glDisable(GL_BLEND);
        const Program* current = nullptr;
        Program* const programs[3] = {&ui, &uiFlat, &viewCopy};  // by UiRun::Drawn
        bool screenSet[3] = {false, false, false};
        GLint first = 0;
        for (const UiRun& r : runs) {
            const bool flat = r.drawn == UiRun::kFlat;
            const int kind = r.drawn;
            Program& p = *programs[kind];
            if (&p != current) {
                current = &p;
                glUseProgram(p.id);
                if (!screenSet[kind]) {
                    screenSet[kind] = true;
                    glUniform2f(p["uScreen"], static_cast<float>(w), static_cast<float>(h));
                    if (!flat) glUniform1i(p["uTex"], 0);
                }
            }
            if (!flat && r.sharp != sharpened) {
                sharpened = r.sharp;
                glBindSampler(0, sharpened ? uiSharpSampler : uiSampler);
            }
            if (r.blend != blending) {
                blending = r.blend;
                if (blending) glEnable(GL_BLEND);
                else glDisable(GL_BLEND);
            }
            if (!flat) glBindTexture(GL_TEXTURE_2D, r.tex);
            const auto count = static_cast<GLsizei>(r.quads.size() * 6);
            glDrawArrays(GL_TRIANGLES, first, count);
            first += count;
            ++stats->drawCalls;
        }
        glBindSampler(0, 0);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
    }
};

// ============================================================== GlRenderer

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

std::unique_ptr<GlRenderer> GlRenderer::create(bool gles, std::string* error, std::filesystem::path programCacheDir,
                                               std::string_view gameVersion) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    r->impl_->stats = &r->stats_;
    if (!programCacheDir.empty())
        r->impl_->programCache =
            std::make_unique<ProgramCache>(std::move(programCacheDir), ProgramCache::driverKey(gameVersion));
    std::string err;
    if (!r->impl_->init(gles, &err)) {
        if (error) *error = err;
        return nullptr;
    }
    return r;
}

void GlRenderer::drawFrame(SceneManager& scenes, int w, int h, const UiDrawList* ui,
                           const std::function<void()>& beforeTarget) {
    Impl& im = *impl_;
    stats_ = Stats{};
    ++im.frame;
    std::vector<Camera*>& cams = im.frameCameras;
    cams.clear();
    for (Camera* c : Engine::get().renderRegistry().cameras())
        if (c->enabled && isLive(*c)) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // The 3D view at the render scale; the canvas over it at full size.
    // The 3D view in its own target at the render scale (or at full scale,
    // where the frame's target has no depth buffer); the canvas over it at
    // full size.
    const bool ownTarget = !cams.empty() && im.viewInOwnTarget();
    // Drawn straight into the target, the view must wait for the frame
    // before to be done with it.
    const bool showFirst = !ownTarget || im.schedule.showBeforeView;
    if (showFirst && beforeTarget) beforeTarget();

    if (im.frame % 120 == 0) {
        im.cache.purge();
        stats_.purged = true;
    }
    im.syncBatches(scenes);
    if (im.staged.uploaded() && !im.staged.warmedUp()) im.warmUpStaged(scenes, w, h);

    Lighting light = im.gatherLighting(scenes);
    // A draw distance short of the fog's end brings the fog in with it, so
    // what is left out fades away instead of vanishing at an edge.
    if (im.drawDistance < light.fogEnd) {
        light.fogEnd = im.drawDistance;
        light.fogStart = std::min(light.fogStart, light.fogEnd * 0.6f);
    }
    std::vector<Placed>& dynamics = im.frameDynamics;
    dynamics.clear();
    for (MeshRenderer* r : Engine::get().renderRegistry().renderers()) {
        if (StaticBatcher::inCell(*r) || !r->enabled || !r->mesh || StaticBatcher::batchable(*r) || !isLive(*r))
            continue;
        const GpuMesh* gm = im.cache.mesh(r->mesh);
        if (!gm) continue;
        Placed p{r, gm, worldMatrix(r->transform()), {}, false};
        p.bounds = transformAabb(gm->bounds, p.model);
        p.mirrored = p.model.determinant3() < 0;
        dynamics.push_back(p);
    }

    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const Impl::ViewSize view = im.viewSizeIn(ownTarget, w, h);
    const int vw = view.w, vh = view.h;
    if (ownTarget) im.ensureViewTarget(vw, vh);  // binds it
    stats_.viewWidth = vw;
    stats_.viewHeight = vh;
    stats_.viewSharp = view.sharp;

    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, vw, vh);
    glDepthMask(GL_TRUE);
    const bool wholeCleared = cams.empty() || cams.front()->viewportW < 0.999f || cams.front()->viewportH < 0.999f;
    if (wholeCleared) {
        glClearColor(0.05f, 0.05f, 0.07f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // A camera over the main one may keep its last picture: in the view's
    // own target nothing else paints there (the cameras under it leave its
    // part alone, maskLaterViewports, and clear only their depth where a
    // sky covers what they leave) and the target outlives the frame; the
    // window's back buffer does not.
    bool underLeaveIt = light.sky != nullptr;
    for (size_t i = 0; i < cams.size(); ++i) {
        const Camera& c = *cams[i];
        const bool leftAlone = underLeaveIt;
        underLeaveIt = underLeaveIt && !c.orthographic;
        if (i > 0 && c.redrawEvery > 1 && ownTarget && !wholeCleared && leftAlone && !im.probe.countFragments &&
            im.keepsPicture(c, Impl::viewportPixels(c, vw, vh))) {
            ++stats_.camerasKept;
            continue;
        }
        im.drawCamera(c, vw, vh, light, dynamics, std::span<Camera* const>(cams).subspan(i + 1));
    }
    stats_.cameras = static_cast<int>(cams.size());
    im.probeCollect();
    glFlush();  // the 3D view goes on being drawn while the canvas is sent
    im.uiRuns.clear();
    if (ownTarget) {
        if (!showFirst && beforeTarget) beforeTarget();
        // The frame before is done with the canvas's vertices now.
        if (ui) im.prepareUi(*ui);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, w, h);
        im.drawViewStretched(w, h, view);
        if (im.schedule.flushStretch) glFlush();
    } else if (ui) {
        im.prepareUi(*ui);
    }
    im.drawPreparedUi(w, h);
    const GpuCache::Counts counts = im.cache.takeCounts();
    stats_.texturesUploaded = counts.texturesUploaded;
    stats_.meshesUploaded = counts.meshesUploaded;
    stats_.cellsRebuilt = counts.cellsRebuilt;
    glBindVertexArray(0);
}

bool GlRenderer::readyToShow(const Scene& s) const { return impl_->staged.complete(s); }

bool GlRenderer::warmUpProgram() {
    for (Impl::Recipe& r : impl_->recipes)
        if (!r.program->id && !r.failed) {
            impl_->ensure(*r.program);
            return true;
        }
    return false;
}

const ProgramCache* GlRenderer::programCache() const { return impl_->programCache.get(); }

void GlRenderer::setRenderScale(float scale) { impl_->renderScale = clampf(scale, 0.25f, 1.f); }
float GlRenderer::renderScale() const { return impl_->renderScale; }
void GlRenderer::setViewStretch(ViewStretch stretch) { impl_->stretch = stretch; }
void GlRenderer::setDrawDistance(float metres) { impl_->drawDistance = std::max(1.f, metres); }
void GlRenderer::setParticles(bool on) { impl_->particles = on; }
void GlRenderer::setProbe(Probe probe) { impl_->probe = probe; }
void GlRenderer::setSchedule(const Schedule& schedule) { impl_->schedule = schedule; }
const GlRenderer::Schedule& GlRenderer::schedule() const { return impl_->schedule; }

const char* GlRenderer::drawKindName(int kind) {
    static const char* const kNames[kDrawKinds] = {"cutout",      "gloss",    "glossPlain",    "plain",
                                                   "textured",    "layered",  "cutoutLayered", "sky",
                                                   "transparent", "particles"};
    return kind >= 0 && kind < kDrawKinds ? kNames[kind] : "?";
}

Image GlRenderer::readPixels(int w, int h) const {
    Image img(w, h, "screen");
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&img.rgba[y * row], &raw[(h - 1 - y) * row], row);
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the screen is opaque
    return img;
}

}  // namespace mivrel
