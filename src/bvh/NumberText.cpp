// Number formatting on the writer's hot path.
#include "bvh/NumberText.h"

#include "base/TextUtils.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>

namespace kestrune {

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

char* writeFrameValue(char* out, double v) {
    if (!std::isfinite(v)) v = 0.0;
    if (std::fabs(v) < kExactReadBackLimit) {
        const std::uint64_t scaled = scaledMagnitude(v);
        if (static_cast<double>(scaled) / kScale == std::fabs(v)) return writeScaled(out, std::signbit(v), scaled);
    } else if (char* end = writeFixedFive(out, v); toDouble(std::string_view(out, end - out)) == v) {
        return end;
    }
    return std::to_chars(out, out + kNumberTextSize, v, std::chars_format::fixed).ptr;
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

}  // namespace kestrune
