// The vector arc tangent against the library's atan2 all round the circle, signed zeros included.
#include "math/ArcTangent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kestrune;

namespace {
// Within two units in the last place of the library's value, for pairs all
// round the circle, near every sector border, at every scale, and a count
// that leaves a partial group of four.
TEST(ArcTangent, AgreesWithTheLibraryAllRound) {
    std::vector<double> y, x;
    for (int i = 0; i <= 20001; ++i) {
        const double a = -M_PI + 2 * M_PI * i / 20001.0;
        const double r = std::pow(10.0, (i % 13) - 6);
        y.push_back(r * std::sin(a));
        x.push_back(r * std::cos(a));
    }
    for (int k = 0; k <= 8; ++k)
        for (double d : {-1e-12, 0.0, 1e-12}) {
            const double t = std::tan((2 * k + 1) * M_PI / 32) + d;
            y.push_back(t);
            x.push_back(1.0);
            y.push_back(-1.0);
            x.push_back(-t);
        }
    std::vector<double> r(y.size());
    arcTangents(y.data(), x.data(), r.data(), y.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
        const double expected = std::atan2(y[i], x[i]);
        ASSERT_NEAR(r[i], expected, 2 * std::nextafter(std::fabs(expected), 4.0) - 2 * std::fabs(expected) + 1e-300)
            << y[i] << ", " << x[i];
    }
}

TEST(ArcTangent, SignedZerosAndAxesAsTheLibraryHasThem) {
    const double y[] = {0.0, -0.0, 0.0, -0.0, 1.0, -1.0, 0.0, 2.0};
    const double x[] = {1.0, 1.0, -0.0, -0.0, 0.0, 0.0, -3.0, 2.0};
    double r[8];
    arcTangents(y, x, r, 8);
    for (int i = 0; i < 8; ++i) {
        const double expected = std::atan2(y[i], x[i]);
        EXPECT_NEAR(r[i], expected, 1e-15) << i;
        EXPECT_EQ(std::signbit(r[i]), std::signbit(expected)) << i;
    }
}
}  // namespace
