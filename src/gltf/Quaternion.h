#pragma once

#include "bvh/DataFormat.h"
#include "geometry/Vector3.h"

// A rotation as a unit quaternion (x, y, z, w), in the order glTF stores it.
struct Quaternion {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double w = 1.0;

    // The right-handed turn by degrees about one axis (0 = X, 1 = Y, 2 = Z),
    // as glRotated turns.
    static Quaternion aboutAxis(int axis, double degrees);

    Quaternion operator*(const Quaternion& q) const;
    double dot(const Quaternion& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }
    Quaternion negated() const { return {-x, -y, -z, -w}; }
    Vector3 rotate(const Vector3& v) const;
};

// The rotation of a joint's Euler angles (degrees, by axis) applied in its
// channel order, the first channel outermost, as the drawing applies them.
Quaternion eulerToQuaternion(const DataFormat& format, const Vector3& angles);
