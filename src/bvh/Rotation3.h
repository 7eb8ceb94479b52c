#pragma once

#include "geometry/Vector3.h"

// A rotation as a 3 x 3 matrix by rows, turning column vectors: the small
// algebra the leg correction needs.
struct Rotation3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    Vector3 apply(const Vector3& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Rotation3 operator*(const Rotation3& b) const;
    Rotation3 transposed() const;

    // The turn by `degrees` about +Y, as glRotated(degrees, 0, 1, 0) turns.
    static Rotation3 yaw(double degrees);
    // The smallest rotation that turns the direction of a into that of b
    // (a half turn about an axis perpendicular to a when they are opposite).
    static Rotation3 between(const Vector3& a, const Vector3& b);
};
