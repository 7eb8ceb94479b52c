// Number conversion against atof and atoi, and "%.5f" formatting against printf.
#include "base/TextUtils.h"
#include "bvh/NumberText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace kestrune;

namespace {
// The longest result is that of -DBL_MAX: a sign, 309 digits, the point and 5 decimals make 316
// characters, so 400 leaves room for it and the terminator.
std::string printfFixed5(double v) {
    std::vector<char> buf(400);
    std::snprintf(buf.data(), buf.size(), "%.5f", v);
    return buf.data();
}

std::string writtenNumber(double v) {
    std::ostringstream out;
    writeNumber(out, v);
    return out.str();
}

// Plain == calls 0.0 and -0.0 equal and a NaN unequal to itself, so the sign bit is compared as
// well, and two NaNs match when their signs agree, whatever their payload.
bool sameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

// Converts the text both as a std::string and as a string_view. A failed ASSERT returns only from
// this helper, so a calling loop goes on to its next text.
void expectLikeAtof(const std::string& s) {
    const double expected = std::atof(s.c_str());
    const double got = toDouble(s);
    ASSERT_TRUE(sameDouble(got, expected)) << "text '" << s << "': got " << got << ", atof " << expected;
    ASSERT_TRUE(sameDouble(toDouble(std::string_view(s)), expected)) << s;
}

// Random decimal texts shaped like BVH values, and some not.
std::string randomDecimal(std::mt19937_64& rng) {
    static const char* const signs[] = {"", "", "-", "+"};
    // Either side of the point may get no digits, so texts such as ".", "-" and the empty string
    // can turn up too.
    std::uniform_int_distribution<int> digitCount(0, 20), digit(0, 9), pick(0, 3), expo(-340, 340);
    std::string s = signs[pick(rng)];
    for (int i = digitCount(rng); i > 0; --i) s += char('0' + digit(rng));
    if (pick(rng) != 0) {
        s += '.';
        for (int i = digitCount(rng); i > 0; --i) s += char('0' + digit(rng));
    }
    // About one text in four gets an exponent. Dividing it by 1 to 4 favours the smaller ones,
    // while the full range of -340 to 340 reaches past overflow and underflow.
    if (pick(rng) == 0) s += (pick(rng) < 2 ? "e" : "E") + std::to_string(expo(rng) / (pick(rng) + 1));
    return s;
}

// Random bytes drawn from the characters a number can contain, and a few others.
std::string randomText(std::mt19937_64& rng) {
    static const char alphabet[] = "0123456789.eE+- \t\nxXpPaAfFiInNtTyY(_)z";
    // The last index is sizeof alphabet - 2, as sizeof counts the terminating NUL, which must not
    // be drawn.
    std::uniform_int_distribution<int> length(0, 12), pick(0, sizeof alphabet - 2);
    std::string s;
    for (int i = length(rng); i > 0; --i) s += alphabet[pick(rng)];
    return s;
}
}  // namespace

TEST(ToDouble, AgreesWithAtofOnTable) {
    // The "\xbf" and the "1" after it are separate literals, since a hex escape would take the 1
    // as one more digit.
    const char* const cases[] = {
        "0", "1", "-0", "+0", "1.5e2", "-0.25", "x", "", " ", "12abc", ".5", "-.5", "5.", "1e", "1e+",
        "1e-", "1e5x", "1.e3", ".e3", ".", "-", "+", "--1", "+-1", "  \t\n42", "\v\f\r7", "0x1p3",
        "0X1P-3", "-0x.8", "0x", "0xg", "0x1.fffffffffffffp1023", "inf", "-inf", "INF", "infinity",
        "infinit", "nan", "-nan", "NaN(123)", "nanx", "in", "na", "1e308", "1e309", "-1e309", "1e-308",
        "4.9e-324", "2e-324", "1e-400", "123456789012345", "1234567890123456", "12345678901234567890",
        "0.000000000000000000000000000001", "000000000000000000000123.456", "9007199254740993",
        "1.7976931348623157e308", "-12.345678", "0.0333333", "-179.99999", "1e22", "1e23", "1e-22",
        "1e-23", "123.456e-20", "0e999999999999", "1e-999999999999", "1e999999999999", "1,5", "1 5",
        "\xef\xbb\xbf" "1", "0.1", "0.30000000000000004", "2.2250738585072011e-308", "1_000",
    };
    for (const char* c : cases) expectLikeAtof(c);
    EXPECT_EQ(toDouble(std::string("1.5e2")), 150.0);
    EXPECT_EQ(toDouble("-0.25"), -0.25);
    EXPECT_EQ(toDouble("x"), 0.0);
}

TEST(ToDouble, AgreesWithAtofOnRandomTexts) {
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 200000; ++i) expectLikeAtof(randomDecimal(rng));
    for (int i = 0; i < 200000; ++i) expectLikeAtof(randomText(rng));
}

TEST(ToDouble, AgreesWithAtofOnShortestTextsOfRandomDoubles) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> motion(-1000.0, 1000.0);
    char buf[64];
    for (int i = 0; i < 100000; ++i) {
        const double v = motion(rng);
        std::snprintf(buf, sizeof buf, "%.6f", v);
        expectLikeAtof(buf);
        // Seventeen significant digits are enough to tell any two doubles apart, so this text
        // names v exactly.
        std::snprintf(buf, sizeof buf, "%.17g", v);
        expectLikeAtof(buf);
        double any;
        // Random bits can give any kind of double, including subnormals, infinities and NaNs,
        // which the uniform range above does not reach.
        const std::uint64_t bits = rng();
        std::memcpy(&any, &bits, sizeof any);
        std::snprintf(buf, sizeof buf, "%.17g", any);
        expectLikeAtof(buf);
    }
}

// The views end inside a longer string: "1.2" of 1.25, then "3e" and "3" of 3e2. Reading on past
// the end would give 1.25 and 300. An exponent mark without digits counts for nothing.
TEST(ToDouble, ViewStopsAtItsEnd) {
    const std::string line = "1.25 3e2";
    EXPECT_EQ(toDouble(std::string_view(line).substr(0, 3)), 1.2);
    EXPECT_EQ(toDouble(std::string_view(line).substr(5, 2)), 3.0);
    EXPECT_EQ(toDouble(std::string_view(line).substr(5, 1)), 3.0);
}

TEST(ToInt, AgreesWithAtoiInRange) {
    const char* const cases[] = {"120", "-3", "abc", " 7 ", "", "+5", "-", "--2", "12abc", "  \t-0042x",
                                 "1.9", "-1.9", "2147483647", "-2147483648", "0x10", "1e3", "\n9"};
    for (const char* c : cases) EXPECT_EQ(toInt(std::string(c)), std::atoi(c)) << c;
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> value(INT_MIN, INT_MAX);
    for (int i = 0; i < 100000; ++i) {
        // Every third number is followed by "x1", where the conversion has to stop.
        const std::string s = std::to_string(value(rng)) + (i % 3 ? "" : "x1");
        ASSERT_EQ(toInt(s), std::atoi(s.c_str())) << s;
    }
    for (int i = 0; i < 100000; ++i) {
        const std::string s = randomText(rng);
        ASSERT_EQ(toInt(s), std::atoi(s.c_str())) << s;
    }
}

// atoi is undefined outside the range of int, so the expected limits are written out here.
// 2147483648 is just one above INT_MAX and -2147483649 one below INT_MIN.
TEST(ToInt, SaturatesOutsideInt) {
    EXPECT_EQ(toInt("2147483648"), INT_MAX);
    EXPECT_EQ(toInt("99999999999999999999999"), INT_MAX);
    EXPECT_EQ(toInt("-2147483649"), INT_MIN);
    EXPECT_EQ(toInt("-99999999999999999999999"), INT_MIN);
}

TEST(WriteNumber, EqualsPrintfOnTable) {
    const double cases[] = {0.0, -0.0, 1.0, -12.5, -0.000004, 0.000004, 0.000005, -0.000005, 0.000015,
                            123456.789, 12.3456789, -0.000001, 2.5e-6, 1e15, 1e16, 1e22, 1e23,
                            DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, 4.9e-324, 0.1, 0.125, 1.000005,
                            HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan(""), 9007199254740993.0,
                            0.015625, 0.046875, -0.015625, 0.000005 * 3, 999999999999.99999, 1e12, -1e12,
                            1e12 - 0.000005, 123.456785, 2.5, 0.5e-5, 1.5e-5};
    for (double v : cases) EXPECT_EQ(writtenNumber(v), printfFixed5(v)) << v;
    EXPECT_EQ(writtenNumber(1.0), "1.00000");
    EXPECT_EQ(writtenNumber(-0.000004), "-0.00000");
    EXPECT_EQ(writtenNumber(123456.789), "123456.78900");
    EXPECT_EQ(writtenNumber(-DBL_MAX).size(), 316u);
}

TEST(WriteNumber, RoundsExactTiesLikePrintf) {
    // Odd multiples of 1/64 are the doubles that lie exactly halfway between
    // two five-decimal texts.
    for (int j = -200001; j <= 200001; j += 2) {
        // With j = 1 this is 0.015625, halfway between 0.01562 and 0.01563; rounding ties to even
        // picks 0.01562, while j = 3 gives 0.046875 and goes up to 0.04688.
        const double v = j / 64.0;
        ASSERT_EQ(writtenNumber(v), printfFixed5(v)) << v;
        // v times 2^20 is the whole number j * 16384, so adding 1/64 makes a tie again, at
        // magnitudes up to about 3.3e9.
        const double far = v * 1048576.0 + 1.0 / 64;
        ASSERT_EQ(writtenNumber(far), printfFixed5(far)) << far;
    }
}

TEST(WriteNumber, EqualsPrintfOnRandomDoubles) {
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> motion(-1000.0, 1000.0);
    for (int i = 0; i < 200000; ++i) {
        const double v = motion(rng);
        ASSERT_EQ(writtenNumber(v), printfFixed5(v)) << v;
        double any;
        const std::uint64_t bits = rng();
        std::memcpy(&any, &bits, sizeof any);
        ASSERT_EQ(writtenNumber(any), printfFixed5(any));
        // Binary fractions, among them exact ties of the fifth decimal, at every scale.
        const double binary = std::ldexp(static_cast<double>(static_cast<std::int64_t>(rng() >> 11) - (1ll << 52)),
                                         static_cast<int>(rng() % 100) - 90);
        ASSERT_EQ(writtenNumber(binary), printfFixed5(binary)) << binary;
        // The power runs from 1e-8 to 1e13, which takes the values up to about 1e16.
        const double scaled = motion(rng) * std::pow(10.0, static_cast<int>(rng() % 22) - 8);
        ASSERT_EQ(writtenNumber(scaled), printfFixed5(scaled)) << scaled;
        // Values near a rounding boundary of the fifth decimal.
        const double near = std::round(v * 1e5) / 1e5 + 0.000005;
        // For v = 1.234567 this is 1.23457 + 0.000005, about 1.234575.
        ASSERT_EQ(writtenNumber(near), printfFixed5(near)) << near;
    }
}
