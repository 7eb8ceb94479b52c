// Number parsing and formatting on the reader's and writer's hot paths.
#include "bvh/TextUtils.h"

#include "bvh/ExactDecimal.h"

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

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// The library conversion, for every text the fast path does not take.
double slowToDouble(std::string_view s) {
    const std::string text(s);
    return strtod_l(text.c_str(), nullptr, cLocale());
}

// Hexadecimal text, which only the library reads.
bool isHex(const char* p, const char* end) {
    if (p < end && (*p == '+' || *p == '-')) ++p;
    return end - p > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
}
}  // namespace

double toDouble(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end && isCSpace(*p)) ++p;
    if (end - p > 1 && *p == '+' && p[1] != '-') ++p;  // the shared reader takes no '+'
    double value;
    const auto endsNumber = [](char c) { return c != 'e' && c != 'E'; };
    if (p < end && !isHex(p, end) && readExactDecimal(p, end, value, endsNumber)) return value;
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
    for (; p < end && exact_decimal::isDigit(*p); ++p) {
        value = value * 10 - (*p - '0');
        if (value < INT_MIN) return negative ? INT_MIN : INT_MAX;
    }
    if (!negative && value < -static_cast<long long>(INT_MAX)) return INT_MAX;
    return static_cast<int>(negative ? value : -value);
}

int toInt(const std::string& s) { return toInt(std::string_view(s)); }
int toInt(const char* s) { return toInt(std::string_view(s)); }

namespace {
constexpr double kFastFormatLimit = 1e13;  // |v| * 10^5 stays far below 2^64
constexpr std::uint64_t kScale = 100000;

using u128 = unsigned __int128;

// round(|v| * 10^5), ties to even, computed exactly from v's bits.
std::uint64_t scaledMagnitude(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int shift = biased == 0 ? 1074 : 1075 - biased;  // |v| = mantissa / 2^shift
    if (shift >= 120) return 0;  // below 10^-19: rounds to zero
    const u128 scaled = static_cast<u128>(mantissa) * kScale;
    if (shift <= 0) return static_cast<std::uint64_t>(scaled << -shift);
    const std::uint64_t quotient = static_cast<std::uint64_t>(scaled >> shift);
    const u128 remainder = scaled & ((static_cast<u128>(1) << shift) - 1);
    const u128 half = static_cast<u128>(1) << (shift - 1);
    const bool up = (remainder > half) | ((remainder == half) & ((quotient & 1) != 0));
    return quotient + up;
}

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* writePair(char* out, unsigned pair) {
    std::memcpy(out, kDigitPairs + 2 * pair, 2);
    return out + 2;
}

// Writes n in decimal; returns the end.
char* writeWhole(char* out, std::uint64_t n) {
    char digits[24];
    char* start = digits + sizeof digits;
    while (n >= 100) {
        start -= 2;
        writePair(start, static_cast<unsigned>(n % 100));
        n /= 100;
    }
    if (n >= 10) writePair(start -= 2, static_cast<unsigned>(n));
    else *--start = static_cast<char>('0' + n);
    const std::size_t length = static_cast<std::size_t>(digits + sizeof digits - start);
    std::memcpy(out, start, length);
    return out + length;
}

// Writes the five decimals of n < 100000.
char* writeFiveDecimals(char* out, unsigned n) {
    *out++ = static_cast<char>('0' + n / 10000);
    n %= 10000;
    out = writePair(out, n / 100);
    return writePair(out, n % 100);
}

// The "%.5f" text of a value whose magnitude times 10^5, rounded, is scaled.
char* writeScaled(char* out, bool negative, std::uint64_t scaled) {
    if (negative) *out++ = '-';
    out = writeWhole(out, scaled / kScale);
    *out++ = '.';
    return writeFiveDecimals(out, static_cast<unsigned>(scaled % kScale));
}
}  // namespace

// "%.5f" for finite |v| < 1e13 by exact integer arithmetic on v's bits
// (rounding half to even, as printf does in the default rounding mode); the
// library's fixed formatting for everything else, inf and nan included.
char* writeFixedFive(char* out, double v) {
    if (!(std::fabs(v) < kFastFormatLimit))
        return std::to_chars(out, out + kNumberTextSize, v, std::chars_format::fixed, 5).ptr;
    return writeScaled(out, std::signbit(v), scaledMagnitude(v));
}

// Below this, round(|v| * 10^5) is exact in a double, so dividing it by 10^5
// rounds as reading its "%.5f" text does.
constexpr double kExactReadBackLimit = 9e10;
constexpr int kMostDecimals = 9;

char* writeFrameValue(char* out, double v) {
    if (!std::isfinite(v)) v = 0.0;
    if (std::fabs(v) < kExactReadBackLimit) {
        const std::uint64_t scaled = scaledMagnitude(v);
        if (static_cast<double>(scaled) / kScale == std::fabs(v)) return writeScaled(out, std::signbit(v), scaled);
    } else if (char* end = writeFixedFive(out, v); toDouble(std::string_view(out, end - out)) == v) {
        return end;
    }
    char* end = std::to_chars(out, out + kNumberTextSize, v, std::chars_format::fixed, kMostDecimals).ptr;
    for (int decimals = kMostDecimals; decimals > 5 && end[-1] == '0'; --decimals) --end;
    return end;
}

std::size_t formatNumber(char (&buf)[kNumberTextSize], double v) {
    return static_cast<std::size_t>(writeFixedFive(buf, v) - buf);
}

// Straight into the stream buffer: this runs once per value of a save.
void writeNumber(std::ostream& out, double v) {
    char buf[kNumberTextSize];
    const std::streamsize n = static_cast<std::streamsize>(formatNumber(buf, v));
    if (!out.good()) return;
    if (out.rdbuf()->sputn(buf, n) != n) out.setstate(std::ios_base::badbit);
}
