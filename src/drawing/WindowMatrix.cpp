/*
 * Maps object coordinates to window pixels. The matrices and viewport are read from GL once, and
 * projecting then works on that copy, so later GL changes do not affect it.
 */
#include "drawing/WindowMatrix.h"

#include <cmath>

namespace {
// Column-major, as OpenGL stores matrices: row r of column c is at c * 4 + r. out must be neither
// a nor b, as both are still read while it is filled.
void multiply(const GLdouble a[16], const GLdouble b[16], GLdouble out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}
}  // namespace

WindowMatrix WindowMatrix::current() {
    WindowMatrix view;
    GLdouble modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, view.viewport);
    multiply(projection, modelview, view.m);
    return view;
}

bool WindowMatrix::project(const GLdouble* p, double& x, double& y) const {
    const double cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const double cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const double cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    // Negated so that a NaN cw is refused as well.
    if (!(cw > 1e-9)) return false;
    x = viewport[0] + (cx / cw + 1) * 0.5 * viewport[2];
    y = viewport[1] + (cy / cw + 1) * 0.5 * viewport[3];
    return std::isfinite(x) && std::isfinite(y);
}
