// The renderer's view and culling maths: which way the world maps onto the
// screen, and which boxes a camera can see.
#include <gtest/gtest.h>

#include "platform/render/gl_math.h"

namespace mivrel {
namespace {

Mat4 cameraViewProj(Vec3 pos, Quat rot, float fov = 60, float aspect = 16.f / 9.f) {
    return Mat4::perspective(fov, aspect, 0.3f, 1000) * viewMatrix(pos, rot);
}

TEST(ViewMatrixTest, WorldAxesLandWhereAPlayerExpectsThem) {
    // A camera at the origin looking along +z: +x is right, +y is up, and
    // points ahead have depth inside the clip range.
    const Mat4 vp = cameraViewProj({0, 0, 0}, Quat::identity());
    const Vec3 right = vp.project({1, 0, 10});
    const Vec3 up = vp.project({0, 1, 10});
    const Vec3 ahead = vp.project({0, 0, 10});
    EXPECT_GT(right.x, 0.01f);
    EXPECT_NEAR(right.y, 0, 1e-5f);
    EXPECT_GT(up.y, 0.01f);
    EXPECT_NEAR(ahead.x, 0, 1e-5f);
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
    // Nearer points get smaller depth.
    EXPECT_LT(vp.project({0, 0, 5}).z, vp.project({0, 0, 50}).z);
}

TEST(ViewMatrixTest, TurnedCameraLooksAlongItsForward) {
    // Yaw 90: the camera looks along +x; a point at +x is straight ahead and
    // a point at -z (to its right in a left-handed world) is on screen right.
    const Quat yaw = Quat::euler(0, 90, 0);
    const Vec3 fwd = yaw * Vec3::forward();
    EXPECT_NEAR(fwd.x, 1, 1e-5f);
    const Mat4 vp = cameraViewProj({0, 0, 0}, yaw);
    const Vec3 ahead = vp.project({10, 0, 0});
    EXPECT_NEAR(ahead.x, 0, 1e-4f);
    EXPECT_NEAR(ahead.y, 0, 1e-4f);
    EXPECT_GT(vp.project({10, 0, -2}).x, 0.05f);
}

TEST(MatrixTest, AffineInverseUndoesTrs) {
    const Mat4 m = Mat4::trs({3, -2, 7}, Quat::euler(20, 70, -35), {2, 0.5f, 3});
    const Mat4 id = m.affineInverse() * m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(id.at(r, c), r == c ? 1.f : 0.f, 1e-4f) << r << "," << c;
}

TEST(AabbTest, TransformedBoxHoldsEveryTransformedCorner) {
    Aabb local;
    local.add({-1, 0, -2});
    local.add({1, 3, 2});
    const Mat4 m = Mat4::trs({10, 0, 5}, Quat::euler(0, 45, 30), {1, 2, 1});
    const Aabb w = transformAabb(local, m);
    for (int i = 0; i < 8; ++i) {
        const Vec3 c{i & 1 ? 1.f : -1.f, i & 2 ? 3.f : 0.f, i & 4 ? 2.f : -2.f};
        const Vec3 p = m.transformPoint(c);
        EXPECT_GE(p.x, w.min.x - 1e-4f);
        EXPECT_LE(p.x, w.max.x + 1e-4f);
        EXPECT_GE(p.y, w.min.y - 1e-4f);
        EXPECT_LE(p.y, w.max.y + 1e-4f);
        EXPECT_GE(p.z, w.min.z - 1e-4f);
        EXPECT_LE(p.z, w.max.z + 1e-4f);
    }
}

Aabb boxAt(Vec3 c, float half) {
    Aabb b;
    b.add(c - Vec3{half, half, half});
    b.add(c + Vec3{half, half, half});
    return b;
}

TEST(FrustumTest, CullsWhatTheCameraCannotSee) {
    // Camera at (0, 2, 0) looking along +z, 60 degrees high, 16:9.
    const Frustum f = Frustum::fromViewProjection(cameraViewProj({0, 2, 0}, Quat::identity()));
    struct Case {
        const char* what;
        Vec3 center;
        float half;
        bool visible;
    } cases[] = {
        {"straight ahead", {0, 2, 20}, 1, true},
        {"behind the camera", {0, 2, -20}, 1, false},
        {"far off to the left", {-200, 2, 20}, 1, false},
        {"far off to the right", {200, 2, 20}, 1, false},
        {"high above", {0, 300, 20}, 1, false},
        {"beyond the far plane", {0, 2, 1200}, 5, false},
        {"nearer than the near plane", {0, 2, 0.05f}, 0.1f, false},
        {"straddling the left edge", {-21.5f, 2, 20}, 2, true},  // centre just outside, box reaches in
        {"around the camera", {0, 2, 0}, 5, true},
    };
    for (const Case& c : cases) EXPECT_EQ(f.intersects(boxAt(c.center, c.half)), c.visible) << c.what;
    EXPECT_FALSE(f.intersects(Aabb{})) << "an empty box is never drawn";
}

TEST(FrustumTest, OrthographicMinimapSeesItsSquareOnly) {
    // A minimap camera 100 m up looking straight down with a half height of 50 m.
    const Quat down = Quat::euler(90, 0, 0);
    const Mat4 vp = Mat4::orthographic(50, 1, 0.3f, 300) * viewMatrix({0, 100, 0}, down);
    const Frustum f = Frustum::fromViewProjection(vp);
    EXPECT_TRUE(f.intersects(boxAt({40, 0, -40}, 1)));
    EXPECT_FALSE(f.intersects(boxAt({60, 0, 0}, 1)));
    EXPECT_FALSE(f.intersects(boxAt({0, 0, 60}, 1)));
    EXPECT_FALSE(f.intersects(boxAt({0, 150, 0}, 1))) << "above the camera";
}

}  // namespace
}  // namespace mivrel
