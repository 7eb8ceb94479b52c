// Reads the window matrix from the current OpenGL state.
#include "render/lines/WindowMatrix.h"

#include <GL/gl.h>

namespace kestrune {

namespace {
// Column-major out = a * b, with row r of column c at c * 4 + r; out must not overlap a or b,
// which are read while it fills.
void multiply(const double a[16], const double b[16], double out[16]) {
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
    double modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, view.viewport);
    // Projection stands on the left, so m takes object coordinates straight to clip space; the
    // viewport is kept apart from it.
    multiply(projection, modelview, view.m);
    return view;
}

}  // namespace kestrune
