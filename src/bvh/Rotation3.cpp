/*
 * Matrix arithmetic for rotations, with between() building the turn from one direction to another.
 * It takes the angle's sine and cosine from the cross and dot products of the unit vectors and
 * passes them to aboutAxis(), handling apart the cases where the cross product is too short to
 * give an axis.
 */
#include "bvh/Rotation3.h"

#include <cmath>

// The product applies b first, then this rotation.
Rotation3 Rotation3::operator*(const Rotation3& b) const {
    Rotation3 p;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) p.m[r][c] = m[r][0] * b.m[0][c] + m[r][1] * b.m[1][c] + m[r][2] * b.m[2][c];
    return p;
}

Rotation3 Rotation3::transposed() const {
    Rotation3 t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) t.m[r][c] = m[c][r];
    return t;
}

// At 90 degrees +Z turns to +X.
Rotation3 Rotation3::yaw(double degrees) {
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::cos(radians), s = std::sin(radians);
    Rotation3 r;
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}

namespace {
Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Rodrigues' formula for the unit axis n and the angle with cosine c, sine s.
Rotation3 aboutAxis(const Vector3& n, double c, double s) {
    const double k = 1 - c;
    Rotation3 r;
    r.m[0][0] = c + k * n.x * n.x;
    r.m[0][1] = k * n.x * n.y - s * n.z;
    r.m[0][2] = k * n.x * n.z + s * n.y;
    r.m[1][0] = k * n.y * n.x + s * n.z;
    r.m[1][1] = c + k * n.y * n.y;
    r.m[1][2] = k * n.y * n.z - s * n.x;
    r.m[2][0] = k * n.z * n.x - s * n.y;
    r.m[2][1] = k * n.z * n.y + s * n.x;
    r.m[2][2] = c + k * n.z * n.z;
    return r;
}
}  // namespace

Rotation3 Rotation3::between(const Vector3& a, const Vector3& b) {
    const double la = a.length(), lb = b.length();
    // A zero vector has no direction, so the result is the identity.
    if (la == 0 || lb == 0) return {};
    const Vector3 u = a.scaled(1 / la), v = b.scaled(1 / lb);
    const Vector3 axis = cross(u, v);
    const double s = axis.length(), c = u.dot(v);
    if (s > 1e-12) return aboutAxis(axis.scaled(1 / s), c, s);
    // Practically parallel already: the identity stands.
    if (c > 0) return {};
    // Opposite: a half turn about any axis perpendicular to a.
    const Vector3 helper = std::fabs(u.x) < 0.9 ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    // The helper is never near parallel to u, so n keeps a length above 0.4 and can be normalised.
    const Vector3 n = cross(u, helper);
    return aboutAxis(n.scaled(1 / n.length()), -1, 0);
}
