// The vector sines and cosines of degrees against the library: quarter turns, any count, huge angles.
#include "math/SinCos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kestrune;

namespace {
constexpr double kRadiansPerDegree = M_PI / 180.0;

// The library's own argument carries the rounding of degrees to radians,
// which grows with the angle; the reduction here is exact.
void expectLikeTheLibrary(const std::vector<double>& degrees) {
    std::vector<double> s(degrees.size()), c(degrees.size());
    sinCosDegrees(degrees.data(), s.data(), c.data(), degrees.size());
    for (std::size_t i = 0; i < degrees.size(); ++i) {
        const double radians = degrees[i] * kRadiansPerDegree;
        const double tolerance = 4e-16 + 2.3e-16 * std::abs(radians);
        EXPECT_NEAR(s[i], std::sin(radians), tolerance) << degrees[i];
        EXPECT_NEAR(c[i], std::cos(radians), tolerance) << degrees[i];
    }
}
}  // namespace

TEST(SinCos, QuarterTurnsAreExact) {
    const double degrees[] = {0, 90, 180, 270, 360, -90, -180, -270, 450, -720, 9e8};
    const double sines[] = {0, 1, 0, -1, 0, -1, 0, 1, 1, 0, 0};
    const double cosines[] = {1, 0, -1, 0, 1, 0, -1, 0, 0, 1, 1};
    double s[11], c[11];
    sinCosDegrees(degrees, s, c, 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(s[i], sines[i]) << degrees[i];
        EXPECT_EQ(c[i], cosines[i]) << degrees[i];
    }
}

// Any count (the last few lanes are padded), any sign and size of angle.
TEST(SinCos, AgreesWithTheLibraryToAUnitInTheLastPlace) {
    std::vector<double> degrees;
    for (int i = -20000; i <= 20000; ++i) degrees.push_back(i * 0.0731 + 1e-3 * (i % 7));
    degrees.push_back(123456.789);
    expectLikeTheLibrary(degrees);
    for (std::size_t n = 1; n < 9; ++n) expectLikeTheLibrary(std::vector<double>(degrees.begin(), degrees.begin() + n));
}

TEST(SinCos, HugeAndUndefinedAnglesAreTheLibrarys) {
    const std::vector<double> degrees = {1e20, -3e17, 1e300, NAN, INFINITY};
    std::vector<double> s(5), c(5);
    sinCosDegrees(degrees.data(), s.data(), c.data(), 5);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s[i], std::sin(degrees[i] * kRadiansPerDegree));
        EXPECT_EQ(c[i], std::cos(degrees[i] * kRadiansPerDegree));
    }
    for (int i = 3; i < 5; ++i) EXPECT_TRUE(std::isnan(s[i]) && std::isnan(c[i]));
}
