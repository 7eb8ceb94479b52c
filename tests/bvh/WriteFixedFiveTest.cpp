#include "bvh/TextUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace {
std::string printfText(double v) {
    char text[400];
    std::snprintf(text, sizeof text, "%.5f", v);
    return text;
}

std::string fastText(double v) {
    char text[kNumberTextSize];
    return std::string(text, writeFixedFive(text, v));
}
}  // namespace

TEST(WriteFixedFive, EqualsPrintfOnEdgesAndTies) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double v : {0.0, -0.0, 1.0, -12.5, -0.000001, 12.3456789, 123456.789, 0.000005, 0.000015, 0.000025,
                     2.5e-6, 1e-320, 9.999995, 99999.999995, 1e13, -9.99999999e12, 1e300, -1.7976931348623157e308,
                     inf, -inf})
        EXPECT_EQ(fastText(v), printfText(v)) << v;
}

TEST(WriteFixedFive, EqualsPrintfOnRandomValues) {
    std::mt19937_64 random(5);
    for (int i = 0; i < 300000; ++i) {
        std::uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        if (std::isnan(any)) continue;
        const double decimal = static_cast<double>(static_cast<std::int64_t>(random() % 2000000001) - 1000000000) / 1e6;
        const double half = decimal + 0.000005;  // near the rounding point
        const double scaled = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80));
        for (double v : {any, decimal, half, scaled}) ASSERT_EQ(fastText(v), printfText(v)) << v;
    }
}
