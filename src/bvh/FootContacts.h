#pragma once

#include "geometry/Vector3.h"

#include <vector>

class BVHFigure;
class BVHNode;

// The feet of a figure, the frames at which each touches the floor, and how
// far a foot slides while it should stand still (footskate).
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

// Height of the rest pose (every OFFSET, no rotation): top minus bottom.
double restHeight(const BVHFigure& figure);

// Frames first..last (inclusive) during which a foot stands on the floor.
struct ContactRun {
    int first = 0;
    int last = 0;
    int middle() const { return (first + last) / 2; }
};

// Thresholds of contact, as fractions of the figure's height H: a foot is on
// the floor while it is within kContactHeight * H of its lowest height in the
// clip and moves slower than kContactSpeed * H per second; once on, it stays
// on until it leaves kHysteresis times those bounds. Runs shorter than
// kMinimumRun frames are dropped. For a figure 1.7 m tall: 5 cm and 17 cm/s.
constexpr double kContactHeight = 0.06;
constexpr double kContactSpeed = 0.10;
constexpr double kHysteresis = 1.5;
constexpr int kMinimumRun = 3;

// The contact runs of one foot from its positions at every frame.
std::vector<ContactRun> findContacts(const std::vector<Vector3>& track, double frameTime, double figureHeight);

// Horizontal travel summed over consecutive frames of the same run, and the
// number of contact frames it was summed over.
struct SkateSum {
    double travel = 0;
    int frames = 0;
    void add(const SkateSum& s) {
        travel += s.travel;
        frames += s.frames;
    }
    // Mean travel per contact frame in percent of the figure's height.
    double percentOf(double figureHeight) const;
};

SkateSum measureSkate(const std::vector<Vector3>& track, const std::vector<ContactRun>& runs);

// Where each foot's point is drawn at every frame of the clip.
std::vector<std::vector<Vector3>> footTracks(const BVHFigure& figure, const std::vector<FootChain>& feet);
