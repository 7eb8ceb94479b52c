// Number parsing and formatting on the reader's and writer's hot paths.
#include "bvh/TextUtils.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <ostream>

namespace {
bool isCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly representable powers of ten.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// The library conversion, for every text the fast path does not take.
double slowToDouble(std::string_view s) {
    const std::string text(s);
    return strtod_l(text.c_str(), nullptr, cLocale());
}

// Accumulates a run of decimal digits into mantissa; returns how many there were.
inline int readDigits(const char*& p, const char* end, std::uint64_t& mantissa) {
    const char* start = p;
    std::uint64_t m = mantissa;
    for (; p < end && isDigit(*p); ++p) m = m * 10 + static_cast<unsigned>(*p - '0');
    mantissa = m;
    return static_cast<int>(p - start);
}

// A decimal number whose digits, taken as an integer, are exact in a double
// (at most 2^53), scaled by a power of ten within 10^±22: both factors are
// exact, so one multiplication or division rounds exactly as the library
// does. Returns false for any other text.
bool fastToDouble(std::string_view s, double& result) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && isCSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
    if (p + 1 < end && *p == '0' && (p[1] == 'x' || p[1] == 'X')) return false;

    std::uint64_t mantissa = 0;
    int digits = readDigits(p, end, mantissa);
    int scale = 0;  // decimal exponent contributed by the point
    if (p < end && *p == '.') {
        ++p;
        scale = -readDigits(p, end, mantissa);
        digits -= scale;
    }
    if (digits == 0) {
        // "inf", "nan" and their kin go to the library; anything else is no number.
        if (p < end && (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N')) return false;
        result = 0.0;
        return true;
    }
    constexpr int kMaxExactDigits = 19;  // no overflow of the 64-bit mantissa
    constexpr std::uint64_t kMaxExactMantissa = std::uint64_t(1) << 53;
    if (digits > kMaxExactDigits || mantissa > kMaxExactMantissa) return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        bool negativeExponent = false;
        if (q < end && (*q == '+' || *q == '-')) negativeExponent = (*q++ == '-');
        if (q < end && isDigit(*q)) {
            int exponent = 0;
            for (; q < end && isDigit(*q); ++q) {
                if (exponent > 10000) return false;
                exponent = exponent * 10 + (*q - '0');
            }
            scale += negativeExponent ? -exponent : exponent;
        }
    }
    double value = static_cast<double>(mantissa);
    if (mantissa != 0) {
        if (scale < -kMaxExactPower || scale > kMaxExactPower) return false;
        value = scale < 0 ? value / kExactPowers[-scale] : value * kExactPowers[scale];
    }
    result = negative ? -value : value;
    return true;
}
}  // namespace

double toDouble(std::string_view s) {
    double value;
    if (fastToDouble(s, value)) return value;
    return slowToDouble(s);
}

double toDouble(const std::string& s) { return toDouble(std::string_view(s)); }
double toDouble(const char* s) { return toDouble(std::string_view(s)); }

int toInt(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && isCSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
    // Accumulate the magnitude negatively: INT_MIN has no positive counterpart.
    long long value = 0;
    for (; p < end && isDigit(*p); ++p) {
        value = value * 10 - (*p - '0');
        if (value < INT_MIN) return negative ? INT_MIN : INT_MAX;
    }
    if (!negative && value < -static_cast<long long>(INT_MAX)) return INT_MAX;
    return static_cast<int>(negative ? value : -value);
}

int toInt(const std::string& s) { return toInt(std::string_view(s)); }
int toInt(const char* s) { return toInt(std::string_view(s)); }

namespace {
// "%.5f" for finite |v| < 1e12 by exact integer arithmetic: with v = m * 2^e,
// v * 10^5 = m * 3125 * 2^(e + 5), which is rounded to an integer half to
// even, as printf does in the default rounding mode.
std::uint64_t roundedHundredThousandths(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t(1) << 52);
    const int shift = (biased == 0 ? -1074 : biased - 1075) + 5;
    const unsigned __int128 x = static_cast<unsigned __int128>(m) * 3125u;
    if (shift >= 0) return static_cast<std::uint64_t>(x << shift);
    const int s = -shift;
    if (s >= 128) return 0;
    const unsigned __int128 q = x >> s;
    const unsigned __int128 rest = x - (q << s);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
    const bool up = rest > half || (rest == half && (q & 1) != 0);
    return static_cast<std::uint64_t>(q) + (up ? 1 : 0);
}

constexpr double kFastFormatLimit = 1e12;
}  // namespace

std::size_t formatNumber(char (&buf)[kNumberTextSize], double v) {
    if (!(std::fabs(v) < kFastFormatLimit)) {  // also inf and nan
        const std::to_chars_result r =
            std::to_chars(buf, buf + kNumberTextSize, v, std::chars_format::fixed, 5);
        return static_cast<std::size_t>(r.ptr - buf);
    }
    const std::uint64_t q = roundedHundredThousandths(v);
    char* p = buf;
    if (std::signbit(v)) *p++ = '-';
    p = std::to_chars(p, buf + kNumberTextSize, q / 100000).ptr;
    *p++ = '.';
    std::uint64_t decimals = q % 100000;
    for (int i = 4; i >= 0; --i) {
        p[i] = static_cast<char>('0' + decimals % 10);
        decimals /= 10;
    }
    return static_cast<std::size_t>(p + 5 - buf);
}

// Straight into the stream buffer: this runs once per value of a save.
void writeNumber(std::ostream& out, double v) {
    char buf[kNumberTextSize];
    const std::streamsize n = static_cast<std::streamsize>(formatNumber(buf, v));
    if (!out.good()) return;
    if (out.rdbuf()->sputn(buf, n) != n) out.setstate(std::ios_base::badbit);
}
