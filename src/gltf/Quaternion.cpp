#include "gltf/Quaternion.h"

#include <cmath>

namespace {
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

double component(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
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

Quaternion eulerToQuaternion(const DataFormat& format, const Vector3& angles) {
    Quaternion q;
    for (int i = 0; i < format.channelCount(); ++i) {
        const ChannelDesc& c = format.channels[i];
        if (c.type == ROTATE && c.axis >= 0 && c.axis <= 2) q = q * Quaternion::aboutAxis(c.axis, component(angles, c.axis));
    }
    return q;
}
