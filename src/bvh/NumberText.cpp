// Number parsing and formatting on the reader's and writer's hot paths.
#include "bvh/TextUtils.h"

#include <charconv>
#include <climits>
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
constexpr int kMaxFastDigits = 15;  // below 2^53, so the mantissa is exact

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// The library conversion, for every text the fast path does not take.
double slowToDouble(std::string_view s) {
    const std::string text(s);
    return strtod_l(text.c_str(), nullptr, cLocale());
}

// A decimal number of at most 15 significant digits scaled by a power of ten
// within 10^±22: both are exact doubles, so one multiplication or division
// rounds exactly as the library does. Returns false for any other text.
bool fastToDouble(std::string_view s, double& result) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && isCSpace(*p)) ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = (*p++ == '-');
    if (p < end && *p == '0' && p + 1 < end && (p[1] == 'x' || p[1] == 'X')) return false;

    std::uint64_t mantissa = 0;
    int digits = 0;       // significant digits taken into the mantissa
    int scale = 0;        // decimal exponent contributed by the point
    bool anyDigit = false;
    for (; p < end && isDigit(*p); ++p) {
        anyDigit = true;
        if (mantissa == 0 && *p == '0') continue;
        if (++digits > kMaxFastDigits) return false;
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    }
    if (p < end && *p == '.') {
        for (++p; p < end && isDigit(*p); ++p) {
            anyDigit = true;
            --scale;
            if (mantissa == 0 && *p == '0') continue;
            if (++digits > kMaxFastDigits) return false;
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        }
    }
    if (!anyDigit) {
        // "inf", "nan" and their kin go to the library; anything else is no number.
        if (p < end && (*p == 'i' || *p == 'I' || *p == 'n' || *p == 'N')) return false;
        result = 0.0;
        return true;
    }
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

std::size_t formatNumber(char (&buf)[kNumberTextSize], double v) {
    const std::to_chars_result r =
        std::to_chars(buf, buf + kNumberTextSize, v, std::chars_format::fixed, 5);
    return static_cast<std::size_t>(r.ptr - buf);
}

void writeNumber(std::ostream& out, double v) {
    char buf[kNumberTextSize];
    out.write(buf, static_cast<std::streamsize>(formatNumber(buf, v)));
}
