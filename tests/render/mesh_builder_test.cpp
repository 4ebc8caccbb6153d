// Meshes built in code face outwards (clockwise from the front), so the
// renderer's back-face culling never hides the outside of a shape.
#include <gtest/gtest.h>

#include <functional>

#include "platform/render/mesh_builder.h"

namespace mivrel {
namespace {

// Every triangle's winding normal points away from `inside`, and agrees
// with the vertex normals.
void expectOutward(const Mesh& m, Vec3 inside, const char* what) {
    int tris = 0;
    for (const auto& sub : m.submeshes)
        for (size_t t = 0; t + 2 < sub.size(); t += 3) {
            const Vec3 a = m.positions[sub[t]], b = m.positions[sub[t + 1]], c = m.positions[sub[t + 2]];
            const Vec3 n = cross(b - a, c - a);
            if (n.sqrLength() < 1e-12f) continue;  // degenerate sliver at a pole
            const Vec3 centroid = (a + b + c) / 3;
            EXPECT_GT(dot(n, centroid - inside), 0) << what << " triangle " << t / 3;
            EXPECT_GT(dot(n, m.normals[sub[t]]), 0) << what << " normal of triangle " << t / 3;
            ++tris;
        }
    EXPECT_GT(tris, 0) << what;
}

TEST(MeshBuilderTest, EveryShapeFacesOutwards) {
    struct Case {
        const char* what;
        std::function<void(MeshBuilder&)> make;
        Vec3 inside;
    } cases[] = {
        {"box",
         [](MeshBuilder& b) {
             b.box({1, 2, 3}, {2, 1, 4});
         },
         {1, 2, 3}},
        {"tapered box",
         [](MeshBuilder& b) {
             b.taperedBox({0, 1, 0}, {2, 1, 4}, 0.3f, 0.8f, 0.2f);
         },
         {0, 1, 0}},
        {"cylinder along x",
         [](MeshBuilder& b) {
             b.cylinder({0, 0, 0}, {1, 0, 0}, 0.4f, 0.3f, 16);
         },
         {0, 0, 0}},
        {"cylinder along y",
         [](MeshBuilder& b) {
             b.cylinder({0, 1, 0}, {0, 1, 0}, 0.5f, 2, 12);
         },
         {0, 1, 0}},
        {"tilted cylinder",
         [](MeshBuilder& b) {
             b.cylinder({0, 0, 0}, Vec3{1, 2, -1}.normalized(), 0.3f, 1, 9);
         },
         {0, 0, 0}},
        {"wedge",
         [](MeshBuilder& b) {
             b.wedge({0, 1, 0}, {4, 2, 6});
         },
         {0, 0.6f, 0.5f}},
        {"cone",
         [](MeshBuilder& b) {
             b.cone({0, 0, 0}, 1, 3, 7);
         },
         {0, 0.5f, 0}},
        {"sphere",
         [](MeshBuilder& b) {
             b.sphere({0, 0, 0}, 2, 12, 8);
         },
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        MeshBuilder b;
        c.make(b);
        expectOutward(b.mesh(), c.inside, c.what);
    }
}

TEST(MeshBuilderTest, TransformAppliesToShapesAddedAfterIt) {
    MeshBuilder b;
    b.setTransform(Mat4::trs({10, 0, 0}, Quat::euler(0, 90, 0), {1, 1, 1}));
    b.box({0, 0, 0}, {2, 2, 4});
    const Mesh& m = b.mesh();
    // Turned a quarter: the 4 m length now runs along x.
    EXPECT_NEAR(m.boundsMax().x - m.boundsMin().x, 4, 1e-4f);
    EXPECT_NEAR(m.boundsMax().z - m.boundsMin().z, 2, 1e-4f);
    expectOutward(m, {10, 0, 0}, "turned box");
}

TEST(MeshBuilderTest, QuadMapsTextureAsSeenFromTheFront) {
    // A wall facing -z (towards a viewer looking along +z): u grows to the
    // viewer's right (+x), v upwards.
    MeshBuilder b;
    b.box({0, 0, 0}, {2, 2, 2}, BoxUv::perFace(), MeshBuilder::kNegZ);
    const Mesh& m = b.mesh();
    ASSERT_EQ(m.positions.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(m.uvs[i].x, (m.positions[i].x + 1) / 2, 1e-5f);
        EXPECT_NEAR(m.uvs[i].y, (m.positions[i].y + 1) / 2, 1e-5f);
    }
}

TEST(MeshTest, BoundsOfPositionsAndOfNothing) {
    Mesh m;
    EXPECT_EQ(m.boundsMin(), Vec3{});
    EXPECT_EQ(m.boundsMax(), Vec3{});
    m.positions = {{1, -2, 3}, {-4, 5, 0}, {2, 0, -6}};
    EXPECT_EQ(m.boundsMin(), (Vec3{-4, -2, -6}));
    EXPECT_EQ(m.boundsMax(), (Vec3{2, 5, 3}));
}

}  // namespace
}  // namespace mivrel
