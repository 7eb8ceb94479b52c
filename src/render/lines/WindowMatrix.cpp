// Projects a point of object coordinates to window coordinates through the window matrix.
#include "render/lines/WindowMatrix.h"

#include <cmath>

namespace kestrune {

bool WindowMatrix::project(const double* p, double& x, double& y) const {
    const double cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const double cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const double cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    if (!(cw > 1e-9)) return false;
    x = viewport[0] + (cx / cw + 1) * 0.5 * viewport[2];
    y = viewport[1] + (cy / cw + 1) * 0.5 * viewport[3];
    return std::isfinite(x) && std::isfinite(y);
}

}  // namespace kestrune
