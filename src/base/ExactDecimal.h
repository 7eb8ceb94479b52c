// The inline fast path that reads decimal text exactly as the library would, shared by the readers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestrune {

// The fast conversion of decimal text that toDouble and the frame-line parser
// share, inline because the reader runs it once per value of a file.
namespace exact_decimal {
inline constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr int kMaxPower = 22;             // 10^22 is the largest power of ten exact in a double
inline constexpr int kMaxDigits = 19;            // no overflow of the 64-bit mantissa
inline constexpr std::uint64_t kMaxMantissa = std::uint64_t{1} << 53;
inline constexpr int kMaxExponent = 10000;       // beyond it, the library decides

inline bool isDigit(char c) { return static_cast<unsigned>(static_cast<unsigned char>(c) - '0') < 10; }

// Adds the exponent of "e[+-]digits" at p to scale and moves p past it; an
// "e" without digits is no exponent and stays where it is. False when the
// power of ten leaves the exact range.
inline bool readExponent(const char*& p, const char* end, int& scale) {
    const char* q = p + 1;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) negative = (*q++ == '-');
    if (q == end || !isDigit(*q)) return true;
    int exponent = 0;
    for (; q < end && isDigit(*q); ++q) {
        if (exponent > kMaxExponent) return false;
        exponent = exponent * 10 + (*q - '0');
    }
    scale += negative ? -exponent : exponent;
    p = q;
    return scale >= -kMaxPower && scale <= kMaxPower;
}
}  // namespace exact_decimal

// Reads "[-]digits[.digits][(e|E)[+-]digits]" at p (p < end), a number
// that ends at end or before a character endsNumber accepts. When its
// digits, taken as an integer, are exact in a double (at most 2^53) and the
// power of ten is within 10^+-22, both factors are exact and one
// multiplication or division rounds exactly as the library does: sets value,
// moves p past the number and returns true. Returns false, p unmoved, for
// any other text.
template <class EndsNumber>
inline bool readExactDecimal(const char*& p, const char* end, double& value, EndsNumber endsNumber) {
    using namespace exact_decimal;
    const char* q = p;
    const bool negative = *q == '-';
    q += negative;
    std::uint64_t mantissa = 0;
    const char* point = nullptr;
    const char* firstDigit = q;
    for (; q < end; ++q) {
        const unsigned digit = static_cast<unsigned char>(*q) - '0';
        if (digit < 10) mantissa = mantissa * 10 + digit;
        else if (*q == '.' && !point) point = q;
        else break;
    }
    const std::ptrdiff_t digits = (q - firstDigit) - (point ? 1 : 0);
    constexpr std::size_t kSurelyExactDigits = 15;  // below 2^53 whatever they are
    const bool surelyExact = static_cast<std::size_t>(digits - 1) < kSurelyExactDigits;
    if (!surelyExact && (digits == 0 || digits > kMaxDigits || mantissa > kMaxMantissa)) return false;
    const int places = point ? static_cast<int>(q - point - 1) : 0;  // at most kMaxDigits
    double magnitude = static_cast<double>(mantissa);
    if (q == end || endsNumber(*q)) {
        magnitude /= kPowers[places];
    } else {
        int scale = -places;
        if ((*q | 0x20) != 'e' || !readExponent(q, end, scale) || (q < end && !endsNumber(*q))) return false;
        magnitude = scale <= 0 ? magnitude / kPowers[-scale] : magnitude * kPowers[scale];
    }
    value = negative ? -magnitude : magnitude;
    p = q;
    return true;
}

}  // namespace kestrune
