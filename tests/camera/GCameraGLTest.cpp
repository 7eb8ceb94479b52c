// The camera's applied view looks from its eye at its centre, world up kept up on screen.
#include "GLTestContext.h"
#include "camera/GCamera.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace kestrune;

namespace {
// The point p in eye coordinates under the current modelview matrix.
void toEye(const double m[16], const double p[3], double out[3]) {
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}
}  // namespace

TEST(GCameraGL, ApplyViewLooksFromTheEyeAtTheCentre) {
    GLTestContext::makeCurrent();
    GCamera camera;
    camera.setRadius(190);
    camera.setElevation(30);
    camera.setAzimuth(40);
    camera.setCentre(5, 30, -2);
    camera.applyView();
    double m[16];
    readModelview(m);

    const double eye[3] = {camera.eyeX(), camera.eyeY(), camera.eyeZ()};
    double e[3];
    toEye(m, eye, e);
    for (double v : e) EXPECT_NEAR(v, 0, 1e-3);

    double c[3];
    toEye(m, camera.centre(), c);
    const double distance = std::hypot(eye[0] - 5, eye[1] - 30, eye[2] + 2);
    EXPECT_NEAR(c[0], 0, 1e-3);
    EXPECT_NEAR(c[1], 0, 1e-3);
    EXPECT_NEAR(c[2], -distance, 1e-3);

    // World up stays up on screen.
    EXPECT_GT(m[5], 0);
}
