// The four-lane vector arc tangent: octant reduction, a table of angles and a Taylor series.
#include "math/ArcTangent.h"

#include <cstring>

namespace kestrune {

namespace {
using Lanes = double __attribute__((vector_size(32)));
using Bits = long long __attribute__((vector_size(32)));
constexpr std::size_t kLanes = 4;
constexpr long long kSign = static_cast<long long>(0x8000000000000000ULL);

constexpr double kHalfPi = 1.570796326794896619231322;
constexpr double kPi = 3.141592653589793238462643;
// tan(k pi / 16) and k pi / 16 for k = 1..4, and the sectors' borders
// tan((2k + 1) pi / 32) for k = 0..3.
constexpr double kTan1 = 0.1989123673796580069115976, kTan2 = 0.4142135623730950488016887,
                 kTan3 = 0.6681786379192989199977577;
constexpr double kAngle1 = 0.1963495408493620774039152, kAngle2 = 0.3926990816987241548078304,
                 kAngle3 = 0.5890486225480862322117456, kAngle4 = 0.7853981633974483096156608;
constexpr double kBorder0 = 0.09849140335716425307719752, kBorder1 = 0.3033466836073423916758839,
                 kBorder2 = 0.534511135950791641089686, kBorder3 = 0.820678790828660330972282;

// The smaller of |y| and |x| over the larger is t in [0, 1]; t = tan(a + u)
// for the nearest a = k pi / 16, and atan(u) for |u| <= tan(pi / 32) is its
// Taylor series to u^17, exact to below a unit in the last place. The octant
// follows from the swap and the signs.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void arcTangentLanes(const double* yIn, const double* xIn, double* out) {
    Lanes y, x;
    std::memcpy(&y, yIn, sizeof y);
    std::memcpy(&x, xIn, sizeof x);
    const Lanes ay = (Lanes)((Bits)y & ~kSign), ax = (Lanes)((Bits)x & ~kSign);
    const Bits swap = ay > ax;
    const Lanes num = swap ? ax : ay, den = swap ? ay : ax;
    const Lanes t = num / (den == 0.0 ? den + 1.0 : den);
    const Lanes zero = {0, 0, 0, 0};
    Lanes tangent = zero, angle = zero;
    tangent = t > kBorder0 ? tangent + kTan1 : tangent;
    angle = t > kBorder0 ? angle + kAngle1 : angle;
    tangent = t > kBorder1 ? zero + kTan2 : tangent;
    angle = t > kBorder1 ? zero + kAngle2 : angle;
    tangent = t > kBorder2 ? zero + kTan3 : tangent;
    angle = t > kBorder2 ? zero + kAngle3 : angle;
    tangent = t > kBorder3 ? zero + 1.0 : tangent;
    angle = t > kBorder3 ? zero + kAngle4 : angle;
    const Lanes u = (t - tangent) / (1.0 + t * tangent);
    const Lanes u2 = u * u;
    const Lanes series = u + u * u2 *
        (-1.0 / 3 + u2 * (1.0 / 5 + u2 * (-1.0 / 7 + u2 * (1.0 / 9 + u2 * (-1.0 / 11 +
         u2 * (1.0 / 13 + u2 * (-1.0 / 15 + u2 * (1.0 / 17))))))));
    Lanes r = angle + series;
    r = swap ? kHalfPi - r : r;
    r = ((Bits)x & kSign) != 0 ? kPi - r : r;
    r = (Lanes)((Bits)r | ((Bits)y & kSign));
    std::memcpy(out, &r, sizeof r);
}
}  // namespace

void arcTangents(const double* y, const double* x, double* radians, std::size_t n) {
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) arcTangentLanes(y + i, x + i, radians + i);
    if (i < n) {
        double ys[kLanes] = {}, xs[kLanes] = {1, 1, 1, 1}, r[kLanes];
        std::memcpy(ys, y + i, (n - i) * sizeof(double));
        std::memcpy(xs, x + i, (n - i) * sizeof(double));
        arcTangentLanes(ys, xs, r);
        std::memcpy(radians + i, r, (n - i) * sizeof(double));
    }
}

}  // namespace kestrune
