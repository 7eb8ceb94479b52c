// Quaternion's matrix and its interpolation along the shorter arc.
#include "math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrune;

namespace {
void expectSameTurn(const Quaternion& a, const Quaternion& b) {
    EXPECT_NEAR(std::abs(a.dot(b)), 1.0, 1e-12) << a.x << " " << a.y << " " << a.z << " " << a.w;
}

TEST(Quaternion, ItsMatrixTurnsVectorsAsItDoes) {
    const Quaternion q = Quaternion::aboutAxis(2, 30) * Quaternion::aboutAxis(0, -70) * Quaternion::aboutAxis(1, 125);
    double m[3][3];
    q.toMatrix(m);
    for (const Vector3& v : {Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0.3, -2, 5)}) {
        const Vector3 turned = q.rotate(v);
        EXPECT_NEAR(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, turned.x, 1e-12);
        EXPECT_NEAR(m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z, turned.y, 1e-12);
        EXPECT_NEAR(m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z, turned.z, 1e-12);
    }
}

// Between turns about one axis, a share of the way is that share of the
// angle, the short way round, also when one is given negated.
TEST(Quaternion, SlerpTurnsAShareOfTheWayAlongTheShorterArc) {
    const struct {
        double from, to, t, expected;
    } rows[] = {{10, 70, 0, 10}, {10, 70, 1, 70}, {10, 70, 0.25, 25}, {170, -170, 0.5, 180}, {0, 1e-6, 0.5, 5e-7}};
    for (const auto& row : rows) {
        const Quaternion a = Quaternion::aboutAxis(1, row.from), b = Quaternion::aboutAxis(1, row.to);
        expectSameTurn(Quaternion::slerp(a, b, row.t), Quaternion::aboutAxis(1, row.expected));
        expectSameTurn(Quaternion::slerp(a, b.negated(), row.t), Quaternion::aboutAxis(1, row.expected));
    }
}
}  // namespace
