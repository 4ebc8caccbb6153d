// Shader programs kept between runs: a second start uses the binaries the
// first one kept, and a kept file that is damaged or that the driver will not
// take is never trusted: it is thrown away, the program is built from its
// sources and kept again, and the picture is the same. Skipped where no GL
// context can be made or the driver hands out no program binaries.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/render/gl_renderer.h"
#include "platform/render/mesh_builder.h"
#include "platform/render/offscreen_context.h"
#include "platform/render/program_cache.h"
#include "platform/render/renderer_components.h"
#include "test_support.h"

namespace mivrel {
namespace {

constexpr int kW = 64, kH = 36;

std::vector<char> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeAll(const std::filesystem::path& p, const std::vector<char>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::filesystem::path> keptFiles(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

class ProgramCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        ctx_ = OffscreenContext::create(kW, kH, &why);
        if (!ctx_) GTEST_SKIP() << "no offscreen GL context: " << why;
        if (!ProgramCache::driverOffersBinaries()) GTEST_SKIP() << "the driver hands out no program binaries";
        // A lit box in front of the camera: the canvas's program at once, a
        // lit one when the frame is drawn.
        GameObject& cam = scene().createObject("camera");
        cam.transform().setPosition({0, 0, -4});
        cam.addComponent<Camera>().background = {0, 0, 0, 1};
        GameObject& box = scene().createObject("box");
        auto& r = box.addComponent<MeshRenderer>();
        MeshBuilder b;
        b.box({0, 0, 0}, {1.5f, 1.5f, 1.5f});
        r.mesh = b.build();
        r.materials.resize(1);
        r.materials[0].color = {0.9f, 0.3f, 0.1f, 1};
        r.materials[0].unlit = true;
    }
    void TearDown() override { fx_.engine->scenes().unloadAll(); }

    Scene& scene() { return fx_.engine->scenes().activeScene(); }

    // A start of the renderer over the kept files: the centre pixel of its
    // frame and what its cache did.
    struct Start {
        int r = 0, g = 0, b = 0;
        ProgramCache::Counts counts;
    };
    Start start() {
        std::string why;
        auto renderer = GlRenderer::create(ctx_->gles(), &why, dir(), "test");
        EXPECT_TRUE(renderer) << why;
        if (!renderer) return {};
        renderer->drawFrame(fx_.engine->scenes(), kW, kH);
        const Image img = renderer->readPixels(kW, kH);
        const uint8_t* p = img.pixel(kW / 2, kH / 2);
        return {p[0], p[1], p[2], renderer->programCache()->counts()};
    }
    std::filesystem::path dir() const { return tmp_.path() / "cache" / "mivrel"; }

    testing::TempDir tmp_;
    testing::EngineFixture fx_;
    std::unique_ptr<OffscreenContext> ctx_;
};

TEST_F(ProgramCacheTest, ASecondStartUsesTheProgramsTheFirstKept) {
    const Start first = start();
    EXPECT_EQ(first.counts.loaded, 0);
    EXPECT_GE(first.counts.stored, 2) << "the canvas's program and the box's";
    const auto files = keptFiles(dir());
    EXPECT_EQ(int(files.size()), first.counts.stored);

    const Start second = start();
    EXPECT_EQ(second.counts.loaded, first.counts.stored);
    EXPECT_EQ(second.counts.stored, 0);
    EXPECT_EQ(second.counts.damaged + second.counts.refused, 0);
    EXPECT_NEAR(second.r, 230, 4);
    EXPECT_NEAR(second.g, 77, 4);
    EXPECT_NEAR(second.b, 26, 4);
    EXPECT_EQ(keptFiles(dir()), files);
}

TEST_F(ProgramCacheTest, ADamagedOrRefusedFileIsThrownAwayAndKeptAnew) {
    struct Damage {
        const char* what;
        std::function<void(std::vector<char>&)> apply;
        bool refusedByDriver;  // passes the file's own checks, fails the driver's
    };
    const Damage damages[] = {
        {"an empty file", [](std::vector<char>& f) { f.clear(); }, false},
        {"cut off half way", [](std::vector<char>& f) { f.resize(f.size() / 2); }, false},
        {"one byte of the binary changed", [](std::vector<char>& f) { f[f.size() - 7] ^= 0x5a; }, false},
        {"a byte of the header changed", [](std::vector<char>& f) { f[9] ^= 0x01; }, false},
        {"bytes added at the end", [](std::vector<char>& f) { f.insert(f.end(), 16, '\0'); }, false},
        {"all zeros", [](std::vector<char>& f) { std::fill(f.begin(), f.end(), '\0'); }, false},
        {"a whole file, for the driver nonsense",
         [](std::vector<char>& f) {
             // The binary is overwritten and the file's hash made to match
             // (FNV-1a, 64 bits, after the 40-byte header).
             uint64_t h = 1469598103934665603ull;
             for (size_t i = 40; i < f.size(); ++i) {
                 f[i] = char(0xa5 ^ i);
                 h ^= static_cast<unsigned char>(f[i]);
                 h *= 1099511628211ull;
             }
             std::memcpy(&f[32], &h, sizeof h);
         },
         true},
    };
    const Start clean = start();
    const auto files = keptFiles(dir());
    ASSERT_FALSE(files.empty());
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        const std::vector<char> good = readAll(files[0]);
        std::vector<char> bad = good;
        d.apply(bad);
        writeAll(files[0], bad);

        const Start after = start();
        EXPECT_EQ(after.counts.damaged, d.refusedByDriver ? 0 : 1);
        EXPECT_EQ(after.counts.refused, d.refusedByDriver ? 1 : 0);
        EXPECT_EQ(after.counts.stored, 1) << "built from source and kept anew";
        EXPECT_EQ(after.counts.loaded, clean.counts.stored - 1);
        EXPECT_NEAR(after.r, clean.r, 2);
        EXPECT_NEAR(after.g, clean.g, 2);
        EXPECT_NEAR(after.b, clean.b, 2);
        EXPECT_EQ(keptFiles(dir()), files) << "the same files, no leftovers";
        // The file kept anew is sound: the next start takes every program.
        const Start next = start();
        EXPECT_EQ(next.counts.loaded, clean.counts.stored);
        EXPECT_EQ(next.counts.damaged + next.counts.refused + next.counts.stored, 0);
    }
}

TEST_F(ProgramCacheTest, NoUsableFolderMeansProgramsAreBuiltEveryTime) {
    // A plain file where the folder would be: nothing can be kept, and the
    // game still draws.
    std::filesystem::create_directories(dir().parent_path());
    writeAll(dir(), {'x'});
    const Start s = start();
    EXPECT_EQ(s.counts.stored, 0);
    EXPECT_NEAR(s.r, 230, 4);
}

}  // namespace
}  // namespace mivrel
