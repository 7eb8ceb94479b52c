// The yaw turn and the smallest rotation between two directions for Rotation3.
#include "math/Rotation3.h"

#include <cmath>
#include <numbers>

namespace kestrune {

Rotation3 Rotation3::yaw(double degrees) {
    const double radians = degrees * std::numbers::pi / 180.0;
    return yaw(std::cos(radians), std::sin(radians));
}

Rotation3 Rotation3::yaw(double c, double s) {
    Rotation3 r;
    r.m[0][0] = c;
    r.m[0][2] = s;
    r.m[2][0] = -s;
    r.m[2][2] = c;
    return r;
}

namespace {
// Rodrigues' formula for the unit axis n and the angle with cosine c, sine s.
Rotation3 aboutAxis(const Vec3& n, double c, double s) {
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

// With v = u x w and c = u . w for the unit directions u, w of a and b, the
// rotation is c I + [v]x + v v^T / (1 + c): one root and one division.
Rotation3 Rotation3::between(const Vec3& a, const Vec3& b) {
    const double scale = std::sqrt(a.dot(a) * b.dot(b));
    if (scale == 0) return {};
    const Vec3 v = a.cross(b) * (1 / scale);
    const double c = a.dot(b) / scale;
    if (c < -1 + 1e-12) {
        // Opposite: a half turn about any axis perpendicular to a.
        const Vec3 n = a.cross(std::fabs(a.x) < 0.9 * a.length() ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
        return aboutAxis(n * (1 / n.length()), -1, 0);
    }
    const double k = 1 / (1 + c);
    Rotation3 r;
    r.m[0][0] = c + k * v.x * v.x;
    r.m[0][1] = k * v.x * v.y - v.z;
    r.m[0][2] = k * v.x * v.z + v.y;
    r.m[1][0] = k * v.y * v.x + v.z;
    r.m[1][1] = c + k * v.y * v.y;
    r.m[1][2] = k * v.y * v.z - v.x;
    r.m[2][0] = k * v.z * v.x - v.y;
    r.m[2][1] = k * v.z * v.y + v.x;
    r.m[2][2] = c + k * v.z * v.z;
    return r;
}

}  // namespace kestrune
