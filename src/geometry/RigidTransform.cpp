/*
 * Holds the out-of-line parts of the transform: a turn by degrees passes through the sine and
 * cosine overload, one method writes the 4x4 matrix, and another composes a child joint's
 * transform from its parent's.
 */
#include "geometry/RigidTransform.h"

#include "geometry/SinCos.h"

void RigidTransform::rotate(int axis, double degrees) {
    double s, c;
    sinCosDegrees(&degrees, &s, &c, 1);
    rotate(axis, s, c);
}

void RigidTransform::toMatrix(double m[16]) const {
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) m[4 * col + row] = r[3 * col + row];
        m[4 * col + 3] = 0.0;
    }
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
    m[15] = 1.0;
}

RigidTransform RigidTransform::child(const RigidTransform& parent, const Vector3& offset, const double* m) {
    RigidTransform c;
    const double* p = parent.r;
    for (int row = 0; row < 3; ++row) {
        c.t[row] = parent.t[row] + p[row] * offset.x + p[3 + row] * offset.y + p[6 + row] * offset.z;
        // Column col of the result is the parent's rotation applied to column col of m.
        for (int col = 0; col < 3; ++col)
            c.r[3 * col + row] = p[row] * m[3 * col] + p[3 + row] * m[3 * col + 1] + p[6 + row] * m[3 * col + 2];
    }
    return c;
}
