// `cmake --install` of this build into a fresh prefix: the program, its menu
// entry, its icons and its metainfo land where desktops look for them, the
// desktop tools accept the files, and the installed program runs from there.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "test_support.h"

namespace mivrel {
namespace {

namespace fs = std::filesystem;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

bool onPath(const char* tool) {
    return testing::runCommand(std::string("command -v ") + tool + " >/dev/null").exitCode == 0;
}

// Width and height of a PNG from its header; 0 if it is not one.
std::pair<uint32_t, uint32_t> pngSize(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), 24);
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!in || !std::equal(sig, sig + 8, h)) return {0, 0};
    auto be = [&](int o) {
        return uint32_t(h[o]) << 24 | uint32_t(h[o + 1]) << 16 | uint32_t(h[o + 2]) << 8 | h[o + 3];
    };
    return {be(16), be(20)};
}

struct InstallTest : ::testing::Test {
    testing::TempDir dir;
    fs::path prefix = dir.path() / "prefix";
    void SetUp() override {
        const fs::path build = fs::path(MIVREL_BINARY).parent_path();
        const auto r =
            testing::runCommand("cmake --install " + quoted(build) + " --prefix " + quoted(prefix) + " 2>&1");
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }
};

TEST_F(InstallTest, FilesGoWhereDesktopsLookAndTheToolsAcceptThem) {
    EXPECT_TRUE(fs::exists(prefix / "bin" / "mivrel"));
    const fs::path desktop = prefix / "share" / "applications" / "com.mivrel.game.desktop";
    const fs::path metainfo = prefix / "share" / "metainfo" / "com.mivrel.game.metainfo.xml";
    ASSERT_TRUE(fs::exists(desktop));
    ASSERT_TRUE(fs::exists(metainfo));
    for (uint32_t size : {48u, 64u, 128u, 256u}) {
        const std::string s = std::to_string(size);
        const fs::path icon = prefix / "share" / "icons" / "hicolor" / (s + "x" + s) / "apps" / "mivrel.png";
        EXPECT_EQ(pngSize(icon), std::make_pair(size, size)) << icon;
    }
    if (onPath("desktop-file-validate")) {
        const auto r = testing::runCommand("desktop-file-validate " + quoted(desktop) + " 2>&1");
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(r.out, "");
    }
    if (onPath("appstreamcli")) {
        const auto r = testing::runCommand("appstreamcli validate --no-net " + quoted(metainfo) + " 2>&1");
        EXPECT_EQ(r.exitCode, 0) << r.out;
    }
}

TEST_F(InstallTest, TheInstalledGameRunsToItsMainMenu) {
    const auto r =
        testing::runCommand(quoted(prefix / "bin" / "mivrel") + " --headless --trace --seconds 3 --data-dir " +
                            quoted(dir.path() / "data") + " 2>/dev/null");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("scene mainmenu"), std::string::npos) << r.out;
}

// The city's navigation mesh, baked at build time, is installed with the
// game and the installed game finds it (else it says so under --trace).
TEST_F(InstallTest, TheInstalledCityLoadsItsBakedNavigationMesh) {
    EXPECT_TRUE(fs::exists(prefix / "share" / "mivrel" / "freeride1.navmesh"));
    const auto r = testing::runCommand(quoted(prefix / "bin" / "mivrel") +
                                       " --headless --trace --scene freeride1 --seconds 1 --data-dir " +
                                       quoted(dir.path() / "data") + " 2>&1");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("scene freeride1"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("navigation mesh"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace mivrel
