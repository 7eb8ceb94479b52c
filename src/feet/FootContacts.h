// The figure's feet and the stances during which each stands on the floor.
#pragma once

#include "math/Vector3.h"

#include <vector>

namespace kestrune {

class BVHFigure;
class BVHNode;

// The feet of a figure and the frames during which each stands on the floor.
//
// A leg is a branch below the hips (the first joint with more than one child,
// from the root down) that reaches at least half as far down, in the rest
// pose, as the lowest branch. Its foot is its lowest node in the rest pose,
// an End Site where it has one; figures whose branches do not tell fall back
// to the lowest joint whose name contains "Foot", "Toe" or "Ankle" in each
// branch. The leg's two bones are the pair of consecutive bones above the
// foot with the greatest length (thigh and shin): hip, knee and ankle are the
// joints at their ends, each with three rotation channels.
struct FootChain {
    const BVHNode* point = nullptr;
    const BVHNode* hip = nullptr;  // null when the leg has no such chain
    const BVHNode* knee = nullptr;
    const BVHNode* ankle = nullptr;
};

std::vector<FootChain> findFeet(const BVHFigure& figure);

// Height of the rest pose (every OFFSET, moved by the first frame's translation
// below the root; no rotation): top minus bottom.
double restHeight(const BVHFigure& figure);

// Frames first..last (inclusive) during which a foot stands on the floor.
struct ContactRun {
    int first = 0;
    int last = 0;
    int middle() const { return (first + last) / 2; }
};

// Thresholds of a stance, from the figure's height H: a joint of the foot
// (ankle, ball or tip) is down while it is within kStanceHeight * H of its
// own lowest height in the clip and moves slower than kStanceSpeed * H per
// second (its speed over the frames on either side). The foot stands while
// any of its joints is down, so that heel strike, the roll over the ball and
// toe-off make one stance; stances apart by at most kStanceGapSeconds are
// one. For a figure 1.7 m tall: 6.8 cm, 68 cm/s and a tenth of a second.
// These are looser than what counts as a contact when skate is measured (3 %
// of H, 0.3 H/s), so that every frame a joint stands on lies within a stance.
constexpr double kStanceHeight = 0.04;
constexpr double kStanceSpeed = 0.4;
constexpr double kStanceGapSeconds = 0.1;

// The stances of one foot from the positions of its joints at every frame
// (one track per joint, all of the same length).
std::vector<ContactRun> findStances(const std::vector<std::vector<Vector3>>& joints, double frameTime,
                                    double figureHeight);

}  // namespace kestrune
