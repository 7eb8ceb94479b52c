// The two-bone solve puts the ankle on target, keeps bone lengths and the knee's side.
#include "feet/LegSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace kestrune;

namespace {

struct SolvedLeg {
    Vec3 knee, ankle;
};

SolvedLeg turned(const LegPoints& leg, const LegTurns& turns) {
    const Vec3 knee = leg.hip + turns.hip.apply(leg.knee - leg.hip);
    return {knee, knee + turns.knee.apply(turns.hip.apply(leg.ankle - leg.knee))};
}

// A bent leg of thigh 42 and shin 41 (about 41.2 and 41.0 long), knee forward.
const LegPoints kLeg{{9, 90, 0}, {9, 49, 8}, {9, 8, 2}};

struct LegCase {
    const char* name;
    Vec3 target;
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
    const double thigh = (kLeg.knee - kLeg.hip).length(), shin = (kLeg.ankle - kLeg.knee).length();
    const Vec3 bend = (kLeg.knee - kLeg.hip).cross(kLeg.ankle - kLeg.hip);
    for (const LegCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SolvedLeg s = turned(kLeg, solveLeg(kLeg, c.target));
        EXPECT_NEAR((s.knee - kLeg.hip).length(), thigh, 1e-9);
        EXPECT_NEAR((s.ankle - s.knee).length(), shin, 1e-9);
        if (c.reachable) {
            EXPECT_LT((s.ankle - c.target).length(), 1e-9);
        } else {
            // On the hip-target line, inside reach.
            const Vec3 toTarget = c.target - kLeg.hip, reached = s.ankle - kLeg.hip;
            EXPECT_LT(toTarget.cross(reached).length(), 1e-9 * toTarget.length() * reached.length());
            EXPECT_LT(reached.length(), thigh + shin);
            EXPECT_GT(reached.length(), std::fabs(thigh - shin));
        }
        // The knee bends to the same side as before.
        EXPECT_GT((s.knee - kLeg.hip).cross(s.ankle - kLeg.hip).dot(bend), 0);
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
    const Vec3 target(0, 20, 5);
    const SolvedLeg s = turned(straight, solveLeg(straight, target));
    EXPECT_LT((s.ankle - target).length(), 1e-9);
    EXPECT_NEAR((s.knee - straight.hip).length(), 40, 1e-9);
}

}  // namespace
