// What one fragment of each of the 3D view's programs costs on this GL
// (Mesa llvmpipe here): the renderer's own shader sources, drawn as layers
// of a quad over a 768x432 target (the city's view at the "medium" preset
// in a 1280x720 window), in an offscreen context, timed to glFinish.
//
//   BM_FragmentCost/<program>/<filter>  every layer shaded (far first, each
//                               passes the depth test): counter ns_fragment;
//                               filter 0 the game's (bilinear in the nearest
//                               smaller level), 1 bilinear without smaller
//                               levels, 2 nearest
//   BM_HiddenFragmentCost/<program>/0  near first: the seven layers behind
//                               the first are turned away by the depth test
//                               (ns_fragment counts all eight)
//
//   LP_NUM_THREADS=2 taskset -c 4,5 build/bench/bench_fragment_cost --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gpu_cache.h"
#include "platform/render/mipmaps.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/shaders.h"

namespace {

using namespace mivrel;

constexpr int kW = 768, kH = 432, kLayers = 8;

struct Variant {
    const char* name;
    const char* vs;
    const char* fs;
    const char* defines;
    bool layered;
};

const Variant kVariants[] = {
    {"plain", shaders::kLitVertex, shaders::kLitFragment, "#define PLAIN 1\n", false},
    {"textured", shaders::kLitVertex, shaders::kLitFragment, "", false},
    {"layered", shaders::kLitVertex, shaders::kLitFragment, "#define LAYERED 1\n", true},
    {"gloss", shaders::kLitVertex, shaders::kLitFragment, "#define GLOSS 1\n", false},
    {"glossPlain", shaders::kLitVertex, shaders::kLitFragment, "#define GLOSS 1\n#define PLAIN 1\n", false},
    {"cutout", shaders::kLitVertex, shaders::kLitFragment, "#define CUTOUT 1\n#define GLOSS 1\n", false},
    {"cutoutLayered", shaders::kLitVertex, shaders::kLitFragment,
     "#define CUTOUT 1\n#define GLOSS 1\n#define LAYERED 1\n", true},
    {"sky", shaders::kSkyVertex, shaders::kSkyFragment, "", false},
};
constexpr int kVariantCount = static_cast<int>(sizeof kVariants / sizeof kVariants[0]);

// A picture with some grain, as the game's ground textures have, with its
// smaller levels; opaque but for a band that a cut-out program discards.
std::vector<uint8_t> grain(int side) {
    std::vector<uint8_t> px(static_cast<size_t>(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * side + x) * 4];
            const int n = (x * 37 + y * 91 + (x ^ y) * 13) & 63;
            p[0] = static_cast<uint8_t>(100 + n);
            p[1] = static_cast<uint8_t>(100 + n);
            p[2] = static_cast<uint8_t>(110 + n);
            p[3] = (y & 15) < 2 ? 0 : 255;
        }
    return px;
}

struct Setup {
    std::unique_ptr<OffscreenContext> ctx;
    GLuint tex = 0, array = 0, vao = 0, vbo = 0;

    explicit Setup(benchmark::State& state) {
        std::string why;
        ctx = OffscreenContext::create(kW, kH, &why);
        if (!ctx) {
            state.SkipWithError(("no GL context: " + why).c_str());
            return;
        }
        constexpr int side = 128;
        const std::vector<uint8_t> px = grain(side);
        const std::vector<MipLevel> levels = mipChain(px.data(), side, side);
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        for (size_t i = 0; i < levels.size(); ++i)
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), GL_RGBA8, levels[i].width, levels[i].height, 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, levels[i].rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glGenTextures(1, &array);
        glBindTexture(GL_TEXTURE_2D_ARRAY, array);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, side, side, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        for (int layer = 0; layer < 2; ++layer) {
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, side, side, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
            for (size_t i = 0; i < levels.size(); ++i) {
                if (layer == 0)
                    glTexImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(i + 1), GL_RGBA8, levels[i].width,
                                 levels[i].height, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
                glTexSubImage3D(GL_TEXTURE_2D_ARRAY, static_cast<GLint>(i + 1), 0, 0, layer, levels[i].width,
                                levels[i].height, 1, GL_RGBA, GL_UNSIGNED_BYTE, levels[i].rgba.data());
            }
        }
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size()));
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        // Layers of a quad over the whole target, the first nearest; each
        // with the texture repeated a few times across, as a street's.
        std::vector<float> v;
        for (int k = 0; k < kLayers; ++k) {
            const float z = -0.5f + 0.1f * static_cast<float>(k);
            const float c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            const int order[6] = {0, 2, 1, 0, 3, 2};  // clockwise, as the game's fronts
            for (int i : order) {
                const float x = c[i][0], y = c[i][1];
                // pos, normal, uv, colour, layer
                v.insert(v.end(), {x, y, z, 0, 1, 0, (x + 1) * 6, (y + 1) * 3.5f, 1, 1, 1, 1, 1});
            }
        }
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
        const GLsizei stride = 13 * sizeof(float);
        const int sizes[5] = {3, 3, 2, 4, 1};
        size_t at = 0;
        for (GLuint a = 0; a < 5; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(at * sizeof(float)));
            at += static_cast<size_t>(sizes[a]);
        }
    }
    ~Setup() {
        if (!ctx) return;
        glDeleteTextures(1, &tex);
        glDeleteTextures(1, &array);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
    }
};

// Draws the layers with the argument's program, far first (every layer
// shaded) or `nearFirst` (all but the first turned away).
void fragmentCost(benchmark::State& state, bool nearFirst) {
    Setup s(state);
    if (!s.ctx) return;
    const Variant& var = kVariants[state.range(0)];
    state.SetLabel(var.name);
    Program p;
    std::string err;
    if (!buildProgram(p, s.ctx->gles(), var.vs, var.fs, &err, var.defines)) {
        state.SkipWithError(("does not build: " + err).c_str());
        return;
    }
    const float ident[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float identN[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glUseProgram(p.id);
    glUniformMatrix4fv(p["uModel"], 1, GL_FALSE, ident);
    glUniformMatrix4fv(p["uViewProj"], 1, GL_FALSE, ident);
    glUniformMatrix3fv(p["uNormalMat"], 1, GL_FALSE, identN);
    glUniform4f(p["uColor"], 1, 1, 1, 1);
    glUniform3f(p["uSunDir"], 0.3f, 0.8f, 0.2f);
    glUniform3f(p["uSunColor"], 0.8f, 0.8f, 0.7f);
    glUniform3f(p["uAmbient"], 0.5f, 0.5f, 0.6f);
    glUniform3f(p["uFogColor"], 0.7f, 0.78f, 0.88f);
    glUniform3f(p["uCamPos"], 0, 2, -30);
    glUniform2f(p["uFog"], 10, 60);
    glUniform1f(p["uSpecular"], 0.5f);
    glUniform1i(p["uTex"], 0);
    const GLenum target = var.layered ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    glBindTexture(target, var.layered ? s.array : s.tex);
    // The second argument, when given, tries another minifying filter.
    const GLint filters[3] = {GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST};
    const GLint filter = filters[state.range(1)];
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter == GL_NEAREST_MIPMAP_NEAREST ? GL_NEAREST : GL_LINEAR);
    if (state.range(1) > 0) state.SetLabel(std::string(var.name) + (filter == GL_LINEAR ? ", linear" : ", nearest"));
    glViewport(0, 0, kW, kH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(s.vao);
    auto drawLayers = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int k = 0; k < kLayers; ++k) {
            const int layer = nearFirst ? k : kLayers - 1 - k;
            glDrawArrays(GL_TRIANGLES, layer * 6, 6);
        }
        glFinish();
    };
    drawLayers();  // the driver's code for this state made
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        drawLayers();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    // The fragments timed: every layer, or the layers behind the first.
    state.counters["ns_fragment"] =
        benchmark::Counter(static_cast<double>(kLayers) * kW * kH * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    glUseProgram(0);
    glDeleteProgram(p.id);
}

void BM_FragmentCost(benchmark::State& state) { fragmentCost(state, false); }
BENCHMARK(BM_FragmentCost)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kVariantCount - 1, 1), {0}})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({2, 1})
    ->Args({2, 2})
    ->Args({7, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
void BM_HiddenFragmentCost(benchmark::State& state) { fragmentCost(state, true); }
BENCHMARK(BM_HiddenFragmentCost)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kVariantCount - 1, 1), {0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
