// The fast "%.5f" text against printf, and frame values that read back as the value saved.
#include "base/TextUtils.h"
#include "bvh/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

using namespace kestrune;

namespace {
std::string printfText(double v) {
    char text[400];
    std::snprintf(text, sizeof text, "%.5f", v);
    return text;
}

std::string fastText(double v) {
    char text[kNumberTextSize];
    // The call fills text while the constructor's arguments are evaluated, so the characters are
    // in place before the string copies them.
    return std::string(text, writeFixedFive(text, v));
}
}  // namespace

TEST(WriteFixedFive, EqualsPrintfOnEdgesAndTies) {
    const double inf = std::numeric_limits<double>::infinity();
    // 9.999995 and 99999.999995 lie close to where rounding carries into a new leading digit, and
    // 1e-320 is subnormal.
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
        // A NaN skips the whole round, so the other three values are not drawn either.
        if (std::isnan(any)) continue;
        // Steps of 0.000001 from -1000 to 1000. The cast to a signed type comes before the
        // subtraction, which would wrap around in unsigned arithmetic.
        const double decimal = static_cast<double>(static_cast<std::int64_t>(random() % 2000000001) - 1000000000) / 1e6;
        const double half = decimal + 0.000005;  // near the rounding point
        // A 53-bit whole number divided by 2^0 to 2^79, so never negative.
        const double scaled = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 80));
        for (double v : {any, decimal, half, scaled}) ASSERT_EQ(fastText(v), printfText(v)) << v;
    }
}

namespace {
std::string frameValueText(double v) {
    char text[kNumberTextSize];
    return std::string(text, writeFrameValue(text, v));
}
}  // namespace

// Five decimals suffice for 1.5, but "0.29520" would not read back as 0.295202, so that text gets
// its sixth digit. Small values are written out without an exponent, and NaN and the infinities
// become "0.00000".
TEST(WriteFrameValue, FiveDecimalsWhereTheyKeepTheValueElseTheShortestThatDoes) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double v;
        const char* text;
    } cases[] = {{0.0, "0.00000"},          {-0.0, "-0.00000"},          {1.5, "1.50000"},
                 {-12.5, "-12.50000"},      {12.3456789, "12.3456789"},  {-0.000001, "-0.000001"},
                 {0.295202, "0.295202"},    {0.1 + 0.2, "0.30000000000000004"}, {1.1102230246251565e-16, "0.00000000000000011102230246251565"},
                 {0.123456789012, "0.123456789012"}, {0.1234567891234, "0.1234567891234"}, {1.5e-10, "0.00000000015"}, {29.999999999999996, "29.999999999999996"}, {1e11, "100000000000.00000"},
                 {std::nan(""), "0.00000"}, {inf, "0.00000"},            {-inf, "0.00000"}};
    for (const auto& c : cases) EXPECT_EQ(frameValueText(c.v), c.text) << c.v;
}

// Every value comes back exactly, and the text is printf's "%.5f" whenever
// that keeps the value.
TEST(WriteFrameValue, KeepsEveryValueAndIsPrintfWheneverThatKeepsTheValue) {
    std::mt19937_64 random(17);
    for (int i = 0; i < 300000; ++i) {
        // Five-decimal values up to 10000 exercise the printf form, and the nine-decimal ones up
        // to 1 mostly need more digits.
        const double fiveDecimals = static_cast<double>(static_cast<std::int64_t>(random() % 2000000001) - 1000000000) / 1e5;
        const double nineDecimals = static_cast<double>(static_cast<std::int64_t>(random() % 2000000001) - 1000000000) / 1e9;
        // Subtracting 1000 brings in negative values wherever the scaled number is smaller than
        // that.
        const double any = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 60)) - 1000;
        for (double v : {fiveDecimals, nineDecimals, any}) {
            const std::string text = frameValueText(v);
            const double back = std::strtod(text.c_str(), nullptr);
            ASSERT_EQ(back, v) << text;
            const std::string printed = printfText(v);
            // Where five decimals lose the value, only the exact read-back is checked here; the
            // table above pins some of the longer texts.
            if (std::strtod(printed.c_str(), nullptr) == v) {
                ASSERT_EQ(text, printed);
            }
        }
    }
}
