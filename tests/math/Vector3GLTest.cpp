// Vector3's two GL matrix operations, the translation and the rotation of +Z toward a direction.
#include "GLTestContext.h"
#include "math/Vector3.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace kestrune;

namespace {
// Where the rotation issued by glRotateZToward sends the +Z axis.
Vector3 rotatedZ(const Vector3& direction) {
    GLTestContext::makeCurrent();
    direction.glRotateZToward();
    double m[16];
    readModelview(m);
    return {m[8], m[9], m[10]};
}

// The yaw glRotateZToward issued, read back from the matrix.
double issuedYaw(const Vector3& direction) {
    GLTestContext::makeCurrent();
    glRotated(0, 0, 1, 0);
    direction.glRotateZToward();
    double m[16];
    readModelview(m);
    return std::atan2(m[8], m[10]) * 180.0 / M_PI;
}
}  // namespace

TEST(Vector3GL, RotateZTowardPointsZAlongTheDirection) {
    const Vector3 directions[] = {{1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {1, 2, 3},
                                  {-1, 0.5, -2}, {0, 0, -1}, {3, -4, 0}};
    for (const Vector3& d : directions) {
        const Vector3 z = rotatedZ(d);
        const Vector3 unit = d.scaled(1.0 / d.length());
        EXPECT_NEAR(z.x, unit.x, 1e-6) << d.x << " " << d.y << " " << d.z;
        EXPECT_NEAR(z.y, unit.y, 1e-6);
        EXPECT_NEAR(z.z, unit.z, 1e-6);
    }
}

TEST(Vector3GL, RotateZTowardIssuesTheDocumentedAngles) {
    // Mesa keeps rotation matrices in single precision.
    EXPECT_NEAR(std::fabs(issuedYaw({0, 0, -1})), 180.0, 1e-4);
    EXPECT_NEAR(issuedYaw({1, 0, -1}), 135.0, 1e-4);
    EXPECT_NEAR(issuedYaw({-1, 0, -1}), -135.0, 1e-4);
    GLTestContext::makeCurrent();
    Vector3().glRotateZToward();
    double m[16];
    readModelview(m);
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0);
}

TEST(Vector3GL, GlTranslateMovesTheMatrix) {
    GLTestContext::makeCurrent();
    Vector3(1, 2, 3).glTranslate();
    double m[16];
    readModelview(m);
    EXPECT_EQ(m[12], 1);
    EXPECT_EQ(m[13], 2);
    EXPECT_EQ(m[14], 3);
}
