// RigidTransform: a rotation then a translation in doubles, stored by columns as GL does.
#pragma once

#include "math/Vector3.h"

namespace kestrune {

// A rotation followed by a translation, p -> R p + t, in double precision.
// R is stored by columns as OpenGL stores its matrices: r[0..2] is the image
// of the X axis, r[3..5] of Y, r[6..8] of Z.
struct RigidTransform {
    double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double t[3] = {0, 0, 0};

    Vector3 origin() const { return {t[0], t[1], t[2]}; }
    Vector3 apply(const Vector3& p) const {
        return {r[0] * p.x + r[3] * p.y + r[6] * p.z + t[0], r[1] * p.x + r[4] * p.y + r[7] * p.z + t[1],
                r[2] * p.x + r[5] * p.y + r[8] * p.z + t[2]};
    }
    // The 4x4 matrix in OpenGL's column order, as glLoadMatrixd takes it.
    void toMatrix(double m[16]) const;
};

}  // namespace kestrune
