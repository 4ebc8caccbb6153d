/*
 * Implements the angle wrapping and the quaternion operations of the game's rotations. Degrees
 * become half-angle quaternions in angleAxis, from which euler is composed; eulerAngles and
 * lookRotation go through a rotation matrix instead. The rotation formulas rely on unit
 * quaternions, so results built from a matrix or a blend are normalized before they are returned.
 */
#include "platform/core/math.h"

namespace mivrel {

float wrapDegrees360(float d) {
    float r = std::fmod(d, 360.0f);
    // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here, while 725 has already
    // become 5.
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;  // fmod of tiny negatives can round up to 360
    return r;
}

float wrapDegrees180(float d) {
    float r = wrapDegrees360(d);
    // The result lies above -180 and up to 180: 270 gives -90, and both 180 and -180 give 180.
    return r > 180.0f ? r - 360.0f : r;
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(float ex, float ey, float ez) {
    // The right factor of a product acts first, so swapping these factors changes the rotation.
    return angleAxis(ey, Vec3::up()) * angleAxis(ex, Vec3::right()) * angleAxis(ez, Vec3::forward());
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    // Too short to divide by; the identity is returned.
    if (l < 1e-12f) return {};
    return {x / l, y / l, z / l, w / l};
}

Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    // Equals q * v * inverse(q) for a unit quaternion, with fewer multiplications. A yaw of 90
    // turns forward (0, 0, 1) into right (1, 0, 0).
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Vec3 Quat::eulerAngles() const {
    // Rotation matrix of this quaternion, then the yaw-pitch-roll split of
    // R = Ry * Rx * Rz.
    const Quat q = normalized();
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    const float r00 = 1 - 2 * (yy + zz), r02 = 2 * (xz + wy);
    const float r10 = 2 * (xy + wz), r11 = 1 - 2 * (xx + zz), r12 = 2 * (yz - wx);
    const float r20 = 2 * (xz - wy), r22 = 1 - 2 * (xx + yy);
    // Rounding can push the sine just past 1, where asin would return NaN.
    float sx = clampf(-r12, -1.f, 1.f);
    float ax, ay, az;
    // Within about a quarter degree of straight up or down, yaw and roll turn about the same axis.
    // Roll is set to 0 and yaw takes both: pitch 90, yaw 30, roll 10 reads back as yaw 20.
    if (std::fabs(sx) > 0.99999f) {
        ax = std::asin(sx);
        ay = std::atan2(-r20, r00);
        az = 0;
    } else {
        ax = std::asin(sx);
        ay = std::atan2(r02, r22);
        az = std::atan2(r10, r11);
    }
    return {wrapDegrees360(ax * kRad2Deg), wrapDegrees360(ay * kRad2Deg), wrapDegrees360(az * kRad2Deg)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrLength() < 1e-12f) return {};
    Vec3 r = cross(up, f);
    if (r.sqrLength() < 1e-12f) r = cross(Vec3::forward(), f);  // looking straight up or down
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch divides by the component that is surely not near zero. A half turn about y has
    // trace -1 and m11 = 1, so s = 4 and q = (0, 1, 0, 0).
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat slerp(Quat a, Quat b, float t) {
    t = clampf(t, 0.f, 1.f);
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // q and -q are the same rotation; flipping b takes the shorter way round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // Nearly equal rotations make sin(th) almost 0, so a straight blend replaces the division.
    if (d > 0.9995f) {
        Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    float th = std::acos(d);
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

float angleBetween(Quat a, Quat b) {
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

}  // namespace mivrel
