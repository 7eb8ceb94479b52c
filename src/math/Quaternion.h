// Quaternion: a rotation as a unit quaternion in glTF's order, for the glTF export and the blending of poses.
#pragma once

#include "math/Vector3.h"

namespace kestrune {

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
    // The inverse turn of a unit quaternion.
    Quaternion conjugate() const { return {-x, -y, -z, w}; }
    Vector3 rotate(const Vector3& v) const;
    // The same turn as a matrix by rows, turning column vectors.
    void toMatrix(double m[3][3]) const;

    // The turn a share t of the way from a to b along the shorter arc
    // (spherical linear interpolation): a at 0, b (or its negation) at 1.
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, double t);
};

}  // namespace kestrune
