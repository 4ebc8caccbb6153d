/*
 * Casts a ray segment against a single box or sphere by direct calculation, giving the hit as a
 * fraction of the segment and a world-space normal. The handled flag tells a miss from a shape of
 * another kind, which is left to the caller.
 */
#include <cmath>

#include "platform/physics/physics_internal.h"

namespace mivrel::physics_detail {

bool rayShape(const btCollisionShape& shape, const btTransform& t, const btVector3& from, const btVector3& to,
              float& fraction, btVector3& normal, bool& handled) {
    handled = false;
    const int type = shape.getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE) {
        handled = true;
        const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
        const btTransform inv = t.inverse();
        const btVector3 o = inv * from;
        // Only the rotation applies to a direction. Its length is kept, so the distances below are
        // fractions of the segment.
        const btVector3 d = inv.getBasis() * (to - from);
        float tmin = 0, tmax = 1;
        int axis = -1;
        float side = 0;
        for (int k = 0; k < 3; ++k) {
            if (std::fabs(d[k]) < 1e-12f) {
                if (o[k] < -h[k] || o[k] > h[k]) return false;
                continue;
            }
            // Entry and exit for one pair of faces; the latest entry is the hit. From x = -3 to 3
            // against half extent 1 they are 1/3 and 2/3, with normal -x.
            float t1 = (-h[k] - o[k]) / d[k], t2 = (h[k] - o[k]) / d[k];
            float s = -1;
            if (t1 > t2) {
                std::swap(t1, t2);
                s = 1;
            }
            if (t1 > tmin) {
                tmin = t1;
                axis = k;
                side = s;
            }
            tmax = std::min(tmax, t2);
            if (tmin > tmax) return false;
        }
        if (axis < 0) return false;  // starts inside
        btVector3 n(0, 0, 0);
        n[axis] = side;
        fraction = tmin;
        normal = t.getBasis() * n;
        return true;
    }
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        handled = true;
        const float r = static_cast<const btSphereShape&>(shape).getRadius();
        const btVector3 c = t.getOrigin();
        const btVector3 d = to - from, m = from - c;
        // Terms of a*t*t + 2*b*t + cc = 0; the halved b removes the usual factors 4 and 2.
        const float a = d.dot(d), b = m.dot(d), cc = m.dot(m) - r * r;
        if (cc <= 0 || a <= 0) return false;  // starts inside, or no ray
        const float disc = b * b - a * cc;
        if (disc < 0) return false;
        const float tt = (-b - std::sqrt(disc)) / a;
        if (tt < 0 || tt > 1) return false;
        fraction = tt;
        normal = (from + d * tt - c).normalized();
        return true;
    }
    return false;
}

}  // namespace mivrel::physics_detail
