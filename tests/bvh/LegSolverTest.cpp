/*
 * Checks the leg solver by applying the two rotations it returns to the original leg and measuring
 * where knee and ankle end up. The tests therefore judge positions and bone lengths, except for a
 * target at the ankle itself, where the matrices must be the identity. A straight leg is tried as
 * well as a bent one.
 */
#include "bvh/LegSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct SolvedLeg {
    Vector3 knee, ankle;
};

SolvedLeg turned(const LegPoints& leg, const LegTurns& turns) {
    const Vector3 knee = leg.hip.plus(turns.hip.apply(leg.knee.minus(leg.hip)));
    // The shin takes the hip turn first and the knee turn after it; the other order would in
    // general give a different ankle.
    return {knee, knee.plus(turns.knee.apply(turns.hip.apply(leg.ankle.minus(leg.knee))))};
}

// A bent leg of thigh 42 and shin 41 (about 41.2 and 41.0 long), knee forward.
const LegPoints kLeg{{9, 90, 0}, {9, 49, 8}, {9, 8, 2}};

struct LegCase {
    const char* name;
    Vector3 target;
    bool reachable;
};

TEST(LegSolver, PutsTheAnkleOnTheTargetWithBoneLengthsAndKneeSideKept) {
    const LegCase cases[] = {
        {"StepForward", {12, 12, 20}, true},
        {"StepBackAndSideways", {3, 15, -20}, true},
        {"SquatDeep", {9, 40, 5}, true},
        {"OutOfReach", {9, -60, 30}, false},
        {"IntoTheHip", {9, 89, 0.5}, false},
    };
    const double thigh = kLeg.knee.minus(kLeg.hip).length(), shin = kLeg.ankle.minus(kLeg.knee).length();
    // For kLeg this is (574, 0, 0), the normal of the plane the leg bends in; a positive dot
    // product with it later means the knee has not flipped over.
    const Vector3 bend = cross(kLeg.knee.minus(kLeg.hip), kLeg.ankle.minus(kLeg.hip));
    for (const LegCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SolvedLeg s = turned(kLeg, solveLeg(kLeg, c.target));
        EXPECT_NEAR(s.knee.minus(kLeg.hip).length(), thigh, 1e-9);
        EXPECT_NEAR(s.ankle.minus(s.knee).length(), shin, 1e-9);
        if (c.reachable) {
            EXPECT_LT(s.ankle.minus(c.target).length(), 1e-9);
        } else {
            // On the hip-target line, inside reach.
            const Vector3 toTarget = c.target.minus(kLeg.hip), reached = s.ankle.minus(kLeg.hip);
            // The cross product's length is both lengths times the sine of the angle between them,
            // so this bounds the sine by 1e-9 at any scale.
            EXPECT_LT(cross(toTarget, reached).length(), 1e-9 * toTarget.length() * reached.length());
            EXPECT_LT(reached.length(), thigh + shin);
            EXPECT_GT(reached.length(), std::fabs(thigh - shin));
        }
        // The knee bends to the same side as before.
        EXPECT_GT(cross(s.knee.minus(kLeg.hip), s.ankle.minus(kLeg.hip)).dot(bend), 0);
    }
}

TEST(LegSolver, ATargetAtTheAnkleLeavesTheLegAsItIs) {
    const LegTurns turns = solveLeg(kLeg, kLeg.ankle);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(turns.hip.m[r][c], r == c ? 1 : 0, 1e-12);
            EXPECT_NEAR(turns.knee.m[r][c], r == c ? 1 : 0, 1e-12);
        }
}

// A straight leg has no bend plane of its own; it bends without failing.
TEST(LegSolver, AStraightLegBendsToAReachableTarget) {
    const LegPoints straight{{0, 90, 0}, {0, 50, 0}, {0, 10, 0}};
    // The target is about 70.2 from the hip, within the 80 that two bones of 40 can span.
    const Vector3 target(0, 20, 5);
    const SolvedLeg s = turned(straight, solveLeg(straight, target));
    EXPECT_LT(s.ankle.minus(target).length(), 1e-9);
    EXPECT_NEAR(s.knee.minus(straight.hip).length(), 40, 1e-9);
}

}  // namespace
