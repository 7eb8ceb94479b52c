// Expands a RigidTransform into a 4x4 matrix in GL's column order.
#include "math/RigidTransform.h"

namespace kestrune {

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

}  // namespace kestrune
