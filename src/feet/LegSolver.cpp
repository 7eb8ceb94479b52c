// The law-of-cosines two-bone solve and the knee's bend direction.
#include "feet/LegSolver.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {
constexpr double kReach = 0.999;

// A unit vector perpendicular to u towards which the knee bends: the leg's
// bend plane keeps its normal, so the knee keeps pointing where it did. A
// straight leg (no bend plane) bends towards where its knee stands off u.
Vec3 bendDirection(const LegPoints& leg, const Vec3& u) {
    const Vec3 thigh = leg.knee - leg.hip;
    Vec3 b = u.cross(thigh.cross(leg.ankle - leg.hip));
    if (b.length() < 1e-9 * thigh.dot(thigh)) b = thigh - u * thigh.dot(u);
    if (b.length() < 1e-9 * thigh.length()) b = u.cross(std::fabs(u.x) < 0.9 ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
    return b * (1 / b.length());
}
}  // namespace

LegTurns solveLeg(const LegPoints& leg, const Vec3& target) {
    const double thigh = (leg.knee - leg.hip).length();
    const double shin = (leg.ankle - leg.knee).length();
    const Vec3 toTarget = target - leg.hip;
    const double distance = toTarget.length();
    if (thigh == 0 || shin == 0 || distance == 0) return {};
    const double longest = std::max(kReach * (thigh + shin), (leg.ankle - leg.hip).length());
    const double d = std::clamp(distance, std::fabs(thigh - shin) * (2 - kReach), std::min(longest, thigh + shin));
    const Vec3 u = toTarget * (1 / distance);
    const double cosine = std::clamp((thigh * thigh + d * d - shin * shin) / (2 * thigh * d), -1.0, 1.0);
    const double sine = std::sqrt(1 - cosine * cosine);
    const Vec3 knee = leg.hip + (u * cosine + bendDirection(leg, u) * sine) * thigh;

    LegTurns turns;
    turns.hip = Rotation3::between(leg.knee - leg.hip, knee - leg.hip);
    const Vec3 shinNow = turns.hip.apply(leg.ankle - leg.knee);
    turns.knee = Rotation3::between(shinNow, leg.hip + u * d - knee);
    return turns;
}

}  // namespace kestrune
