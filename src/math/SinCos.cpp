// The four-lane sine and cosine of degrees: exact quarter-turn reduction and two series.
#include "math/SinCos.h"

#include <cmath>
#include <cstring>

namespace kestrune {

namespace {
// Four doubles and their bit patterns, as the compiler's vector types.
using Lanes = double __attribute__((vector_size(32)));
using Bits = unsigned long long __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 4;

constexpr double kRadiansPerDegree = M_PI / 180.0;
// Adding 1.5 * 2^52 to a double below 2^51 rounds it to an integer, which
// then stands in the low bits of the sum.
constexpr double kRoundingShift = 0x1.8p52;
// Beyond this the quarter turns are not counted exactly: left to the library.
constexpr double kReducibleDegrees = 1e15;

// The angle is q quarter turns and a remainder of at most 45 degrees, taken
// exactly; q mod 4 picks the series and the signs. Within [-pi/4, pi/4] the
// Taylor series to x^15 and x^16 are exact to below a unit in the last place.
inline __attribute__((always_inline)) void sinCosLanes(const double* degrees, double* sines, double* cosines) {
    Lanes d;
    std::memcpy(&d, degrees, sizeof d);
    const Lanes shifted = d * (1.0 / 90.0) + kRoundingShift;
    const Lanes quarters = shifted - kRoundingShift;
    const Lanes x = (d - quarters * 90.0) * kRadiansPerDegree;
    const Lanes x2 = x * x;
    const Lanes sx = x + x * x2 *
        (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 +
         x2 * (-1.0 / 39916800 + x2 * (1.0 / 6227020800 + x2 * (-1.0 / 1307674368000)))))));
    const Lanes cx = 1.0 + x2 * (-0.5 + x2 * (1.0 / 24 + x2 * (-1.0 / 720 + x2 * (1.0 / 40320 +
        x2 * (-1.0 / 3628800 + x2 * (1.0 / 479001600 + x2 * (-1.0 / 87178291200 +
        x2 * (1.0 / 20922789888000))))))));
    const Bits q = (Bits)shifted;
    const Bits odd = (q & 1) != 0;
    const Bits sinSign = (q & 2) << 62;
    const Bits cosSign = ((q + 1) & 2) << 62;
    const Bits s = (odd ? (Bits)cx : (Bits)sx) ^ sinSign;
    const Bits c = (odd ? (Bits)sx : (Bits)cx) ^ cosSign;
    std::memcpy(sines, &s, sizeof s);
    std::memcpy(cosines, &c, sizeof c);
}

// All lanes of every block, the last padded; false when an angle is beyond
// exact reduction or not a number.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
bool sinCosBlocks(const double* degrees, double* sines, double* cosines, std::size_t n) {
    constexpr Lanes kLimit = {kReducibleDegrees, kReducibleDegrees, kReducibleDegrees, kReducibleDegrees};
    constexpr unsigned long long kMagnitude = ~0ull >> 1;
    Bits reducible = ~Bits{};
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        sinCosLanes(degrees + i, sines + i, cosines + i);
        Bits d;
        std::memcpy(&d, degrees + i, sizeof d);
        reducible &= (Bits)((Lanes)(d & kMagnitude) < kLimit);
    }
    if (i < n) {
        double in[kLanes] = {}, s[kLanes], c[kLanes];
        std::memcpy(in, degrees + i, (n - i) * sizeof(double));
        sinCosLanes(in, s, c);
        std::memcpy(sines + i, s, (n - i) * sizeof(double));
        std::memcpy(cosines + i, c, (n - i) * sizeof(double));
        Bits d;
        std::memcpy(&d, in, sizeof d);
        reducible &= (Bits)((Lanes)(d & kMagnitude) < kLimit);
    }
    return (reducible[0] & reducible[1] & reducible[2] & reducible[3]) != 0;
}
}  // namespace

void sinCosDegrees(const double* degrees, double* sines, double* cosines, std::size_t n) {
    if (sinCosBlocks(degrees, sines, cosines, n)) return;
    for (std::size_t k = 0; k < n; ++k) {
        if (std::abs(degrees[k]) < kReducibleDegrees) continue;  // false for NaN too
        const double radians = degrees[k] * kRadiansPerDegree;
        sines[k] = std::sin(radians);
        cosines[k] = std::cos(radians);
    }
}

}  // namespace kestrune
