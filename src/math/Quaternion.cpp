// The axis turn, product, vector rotation, matrix and interpolation of Quaternion.
#include "math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kestrune {

namespace {
constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
}  // namespace

Quaternion Quaternion::aboutAxis(int axis, double degrees) {
    const double half = degrees * kRadiansPerDegree / 2.0;
    Quaternion q{0.0, 0.0, 0.0, std::cos(half)};
    const double s = std::sin(half);
    if (axis == 0) q.x = s;
    if (axis == 1) q.y = s;
    if (axis == 2) q.z = s;
    return q;
}

Quaternion Quaternion::operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
}

Vector3 Quaternion::rotate(const Vector3& v) const {
    const Quaternion p = *this * Quaternion{v.x, v.y, v.z, 0.0} * Quaternion{-x, -y, -z, w};
    return {p.x, p.y, p.z};
}

void Quaternion::toMatrix(double m[3][3]) const {
    m[0][0] = 1 - 2 * (y * y + z * z);
    m[0][1] = 2 * (x * y - z * w);
    m[0][2] = 2 * (x * z + y * w);
    m[1][0] = 2 * (x * y + z * w);
    m[1][1] = 1 - 2 * (x * x + z * z);
    m[1][2] = 2 * (y * z - x * w);
    m[2][0] = 2 * (x * z - y * w);
    m[2][1] = 2 * (y * z + x * w);
    m[2][2] = 1 - 2 * (x * x + y * y);
}

Quaternion Quaternion::slerp(const Quaternion& a, const Quaternion& b, double t) {
    const Quaternion to = a.dot(b) < 0.0 ? b.negated() : b;
    const double cosine = std::min(a.dot(to), 1.0);
    // Nearly the same turn: the arc is a straight line, normalised below.
    double u = 1.0 - t, v = t;
    if (cosine < 0.9995) {
        const double angle = std::acos(cosine);
        const double sine = std::sin(angle);
        u = std::sin((1.0 - t) * angle) / sine;
        v = std::sin(t * angle) / sine;
    }
    Quaternion q{u * a.x + v * to.x, u * a.y + v * to.y, u * a.z + v * to.z, u * a.w + v * to.w};
    const double length = std::sqrt(q.dot(q));
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

}  // namespace kestrune
