#include "bvh/LegSolver.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kReach = 0.999;

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A unit vector perpendicular to u towards which the knee bends: the leg's
// bend plane keeps its normal, so the knee keeps pointing where it did. A
// straight leg (no bend plane) bends towards where its knee stands off u.
Vector3 bendDirection(const LegPoints& leg, const Vector3& u) {
    const Vector3 thigh = leg.knee.minus(leg.hip);
    Vector3 b = cross(u, cross(thigh, leg.ankle.minus(leg.hip)));
    if (b.length() < 1e-9 * thigh.length() * thigh.length()) b = thigh.minus(u.scaled(thigh.dot(u)));
    if (b.length() < 1e-9 * thigh.length()) b = cross(u, std::fabs(u.x) < 0.9 ? Vector3(1, 0, 0) : Vector3(0, 1, 0));
    return b.scaled(1 / b.length());
}
}  // namespace

LegTurns solveLeg(const LegPoints& leg, const Vector3& target) {
    const double thigh = leg.knee.minus(leg.hip).length();
    const double shin = leg.ankle.minus(leg.knee).length();
    const Vector3 toTarget = target.minus(leg.hip);
    const double distance = toTarget.length();
    if (thigh == 0 || shin == 0 || distance == 0) return {};
    const double longest = std::max(kReach * (thigh + shin), leg.ankle.minus(leg.hip).length());
    const double d = std::clamp(distance, std::fabs(thigh - shin) * (2 - kReach), std::min(longest, thigh + shin));
    const Vector3 u = toTarget.scaled(1 / distance);
    const double cosine = std::clamp((thigh * thigh + d * d - shin * shin) / (2 * thigh * d), -1.0, 1.0);
    const double sine = std::sqrt(1 - cosine * cosine);
    const Vector3 b = bendDirection(leg, u);
    const Vector3 knee = leg.hip.plus(u.scaled(thigh * cosine).plus(b.scaled(thigh * sine)));

    LegTurns turns;
    turns.hip = Rotation3::between(leg.knee.minus(leg.hip), knee.minus(leg.hip));
    const Vector3 shinNow = turns.hip.apply(leg.ankle.minus(leg.knee));
    turns.knee = Rotation3::between(shinNow, leg.hip.plus(u.scaled(d)).minus(knee));
    return turns;
}
