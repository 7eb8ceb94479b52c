// Vector3's arithmetic, comparisons, setters, midpoint and angle, which is never NaN.
#include "math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrune;

// Checks the vector class against results worked out by hand, then at the inputs where floating
// point is awkward: signed zero, NaN, zero length and nearly parallel directions. Comparisons are
// tested both on plain values and through a subclass, because notEquals and lessThan are expected
// to rest on the two virtual methods.
TEST(Vector3, ArithmeticAndComparisons) {
    const Vector3 a(1, 2, 3), b(4, 6, 8);
    EXPECT_TRUE(a.plus(b).equals(Vector3(5, 8, 11)));
    EXPECT_TRUE(b.minus(a).equals(Vector3(3, 4, 5)));
    EXPECT_TRUE(a.scaled(2).equals(Vector3(2, 4, 6)));
    EXPECT_TRUE(a.negated().equals(Vector3(-1, -2, -3)));
    EXPECT_DOUBLE_EQ(a.dot(b), 40);
    // The receiver is subtracted from the argument: 4 - 1 = 3.
    EXPECT_DOUBLE_EQ(a.deltaX(b), 3.0);
    EXPECT_DOUBLE_EQ(a.deltaY(b), 4.0);
    EXPECT_DOUBLE_EQ(a.deltaZ(b), 5.0);
    EXPECT_TRUE(b.greaterThan(a));
    EXPECT_TRUE(a.lessThan(b));
    EXPECT_TRUE(Vector3(1, 2, 4).greaterThan(Vector3(1, 2, 3)));
    EXPECT_FALSE(a.greaterThan(a));
    EXPECT_TRUE(a.notEquals(b));
    // Equality follows floating-point comparison, not bits: -0 equals 0, and NaN does not equal
    // itself.
    EXPECT_TRUE(Vector3(-0.0, 0, 0).equals(Vector3(0, 0, 0)));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(Vector3(nan, 0, 0).equals(Vector3(nan, 0, 0)));
}

TEST(Vector3, ComparisonsDispatchThroughVirtuals) {
    struct AlwaysEqual : Vector3 {
        bool equals(const Vector3&) const override { return true; }
        bool greaterThan(const Vector3&) const override { return true; }
    };
    AlwaysEqual odd;
    EXPECT_FALSE(odd.notEquals(Vector3(9, 9, 9)));
    // By its components the zero vector is not greater than (9, 9, 9), so this holds only if
    // lessThan asks its argument's greaterThan.
    EXPECT_TRUE(Vector3(9, 9, 9).lessThan(odd));
}

TEST(Vector3, SettersMidpointAndArray) {
    Vector3 v;
    v.set(1, 2, 3);
    v.addX(1);
    v.addY(1);
    v.addZ(1);
    EXPECT_TRUE(v.equals(Vector3(2, 3, 4)));
    const double a[3] = {7, 8, 9};
    v.setFromArray(a);
    EXPECT_EQ(v.asArray()[2], 9);
    v.setMidpoint(Vector3(0, 0, 0), Vector3(2, 4, 6));
    EXPECT_TRUE(v.equals(Vector3(1, 2, 3)));
    EXPECT_DOUBLE_EQ(Vector3(3, 4, 0).length(), 5.0);
    Vector3 self(1, 2, 3);
    self = self;
    EXPECT_TRUE(self.equals(Vector3(1, 2, 3)));
}

TEST(Vector3, AngleSpecialCasesAndLiteralPi) {
    const Vector3 zero;
    EXPECT_EQ(zero.angle(zero), 0.0);
    // A zero vector gives 90 against another vector but 0 against itself.
    EXPECT_EQ(zero.angle(Vector3(1, 0, 0)), 90.0);
    EXPECT_EQ(Vector3(0, 0, 1).angle(Vector3(1, 0, 0)), 90.0);
    EXPECT_EQ(Vector3(1, 2, 3).angle(Vector3(1, 2, 3)), 0.0);
    // acos gives the true pi here, while the conversion to degrees divides by the slightly larger
    // 3.1415927, so opposite vectors come to about 179.9999973 instead of 180.
    EXPECT_NEAR(Vector3(1, 0, 0).angle(Vector3(-1, 0, 0)), M_PI * 180.0 / 3.1415927, 1e-12);
    EXPECT_LT(Vector3(1, 0, 0).angle(Vector3(-1, 0, 0)), 180.0);
}

TEST(Vector3, AngleOfNearlyParallelVectorsIsNeverNaN) {
    // These quotients round just above 1 (or below -1) before acos.
    const Vector3 a(0.1, 0.2, 0.3), b(0.3, 0.6, 0.9);
    // acos of a value beyond 1 or -1 is NaN, so the quotient must be brought back into range
    // first.
    EXPECT_FALSE(std::isnan(a.angle(b)));
    EXPECT_FALSE(std::isnan(a.angle(b.negated())));
    for (int i = 1; i < 1000; ++i) {
        const Vector3 v(i * 0.37, i * 1.1, -i * 0.013);
        EXPECT_FALSE(std::isnan(v.angle(v.scaled(3.3))));
        EXPECT_FALSE(std::isnan(v.angle(v.scaled(-0.7))));
    }
}
