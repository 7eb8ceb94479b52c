// FootPlanting: holds each standing foot still after the root is re-laid along an edited path.
#pragma once

#include "feet/FootContacts.h"
#include "math/Rotation3.h"
#include "math/Vector3.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace kestrune {

class BVHFigure;
class BVHNode;
class ChainPose;

// The figure's placement at one frame as the drawing applies it: the root
// position, then the yaw when "Adjust Rotation" is on.
struct Placement {
    Vec3 at;
    double yaw = 0;
    Rotation3 turn;

    Placement(const BVHFigure& figure, int k);
    // The same with the yaw's cosine and sine already at hand.
    Placement(const BVHFigure& figure, int k, double cosine, double sine);
    // The yaw alone.
    static double yawAt(const BVHFigure& figure, int k);
    Vec3 toWorld(const Vec3& own) const { return turn.apply(own) + at; }
    // The inverse turn is the transposed one.
    Vec3 toOwn(const Vec3& world) const {
        const Vec3 d = world - at;
        const auto& m = turn.m;
        return {m[0][0] * d.x + m[1][0] * d.y + m[2][0] * d.z, m[0][1] * d.x + m[1][1] * d.y + m[2][1] * d.z,
                m[0][2] * d.x + m[1][2] * d.y + m[2][2] * d.z};
    }
};

// Keeps each foot on the floor while it stands, after the root has been
// re-laid along an edited path. The stances are found once in the motion as
// it is when captured (a load); every later re-lay moves the foot's captured
// motion over each stance rigidly, with the re-lay's placement and turn at
// the stance's middle frame, so that the foot rolls from heel to toe as
// captured and none of its joints slides. Hip and knee turn so that the
// ankle follows; the ankle keeps its captured orientation, turned likewise,
// and the joints below it keep their own angles. The correction blends in
// and out in the swing frames between stances. Where a held ankle lies
// beyond its leg's reach, the root moves towards it just enough (bones never
// change length). The corrected angles are
// written into the joints' own rotation samples, in their channel order, so
// that the drawing, the pose and the writer all see them; restore() puts the
// captured angles back.
class FootPlanting {
public:
    struct Plant {
        int foot = 0;
        ContactRun run;
        Vector3 position;  // where the foot's point is held at the middle frame
    };

    // Takes the figure as drawn now as the motion to correct from.
    void capture(BVHFigure& figure);
    // Drops the capture (the figure's motion was replaced).
    void forget();
    // The same plants again, their legs taken from the figure as drawn now
    // with the captured angles put back (after a save baked the root's
    // path into its samples).
    void recapture(BVHFigure& figure);
    bool captured() const { return capturedRoot_ != nullptr; }

    // Restores, then corrects every plant for the figure's current re-lay.
    void apply(BVHFigure& figure);
    // Puts the captured angles back if they were corrected.
    void restore(BVHFigure& figure);
    // The plants where the current re-lay puts them, without correcting.
    void locate(const BVHFigure& figure);

    const std::vector<Plant>& plants() const { return plants_; }

private:
    static constexpr std::size_t kJoints = 3;  // hip, knee, ankle
    // A leg at one frame as captured, in the figure's own frame of reference
    // (its placement and yaw at capture time taken out).
    struct LegPose {
        Rotation3 parent, hip, knee, ankle;  // world rotations
        Vec3 hipAt, pointAt;
        double angles[kJoints][3];  // by axis, as captured
        Vec3 rootAt;  // the root's translation sample at the take
        Vec3 capturedAnkle;  // where the ankle stood at the capture
        // The capture's place moved to the motion's place now, by the yaw and
        // shift that saves have baked into the root since the capture:
        // now = yaw(bakedYaw) captured + bakedShift.
        double bakedYaw;
        Vec3 bakedShift;
    };
    // Room for a leg's poses, each made by the thread that takes it (so
    // that its memory is first touched there).
    struct Unmade {
        void operator()(LegPose* p) const { ::operator delete(p); }
    };
    // One frame of one leg that a plant corrects.
    struct Step {
        int frame = 0;
        int plant = 0;
        double weight = 0;
    };
    struct Leg {
        FootChain chain;
        const BVHNode* joints[kJoints];  // the chain's hip, knee and ankle
        int axes[kJoints][3];
        std::vector<Step> steps;
        std::unique_ptr<LegPose[], Unmade> poses;  // every frame of the clip
    };
    struct ChainIndex {
        std::size_t parent, hip, knee, ankle, ball, point;
    };

    // Thigh and shin at a frame: where knee and ankle stand from their parents.
    struct Bones {
        Vec3 thigh, shin;
    };
    static Bones bonesAt(const Leg& leg, int frame);
    std::vector<const BVHNode*> chainEnds() const;
    std::vector<ChainIndex> chainIndices(const ChainPose& pose) const;
    // Per leg, the tracks of its ankle, ball and tip.
    using FootTracks = std::vector<std::vector<std::vector<Vector3>>>;
    void take(const BVHFigure& figure, const ChainPose& pose, bool rebasing, FootTracks* tracks);
    void planLeg(Leg& leg, const std::vector<ContactRun>& stances, int frames, double frameTime);
    const Step& middleOf(const Plant& plant) const;
    // Where the plant holds the ankle of the leg's pose, in the world.
    Vec3 heldAt(const LegPose& pose, int plant) const {
        const auto p = static_cast<std::size_t>(plant);
        return plantTurns_[p].apply(pose.capturedAnkle) + plantShifts_[p];
    }
    struct FrameRange {
        int first, last;  // inclusive
    };
    // How far the root must move at a frame to bring a held ankle within reach.
    struct RootNeed {
        int frame;
        Vec3 move;
    };
    // Steps first..last-1 of one leg.
    struct StepRun {
        const Leg* leg;
        std::size_t first, last;
    };
    std::vector<FrameRange> moveRoot(BVHFigure& figure, const std::vector<RootNeed>& needs);
    std::vector<StepRun> stepRuns(const std::vector<FrameRange>& ranges) const;
    std::vector<RootNeed> correctRuns(BVHFigure& figure, const std::vector<StepRun>& runs) const;
    void correctRange(BVHFigure& figure, const Leg& leg, std::size_t first, std::size_t last,
                      std::vector<RootNeed>& needs) const;
    // The yaw turns a frame's correction needs, in degrees: the figure's, and
    // the ankle's towards the plant's.
    struct Turns {
        double figure, ankle;
    };
    Turns turnsAt(const BVHFigure& figure, const Step& step, double bakedYaw) const;
    // Returns the hip-to-held-ankle vector in the figure's own frame.
    Vec3 localRotations(const BVHFigure& figure, const Leg& leg, const Step& step, const double* sines,
                        const double* cosines, Rotation3 locals[kJoints]) const;
    bool holds(const BVHFigure& figure) const;

    std::vector<Leg> legs_;
    std::vector<Plant> plants_;
    // Per plant, the rigid move of the captured foot to where it is held,
    // world = turn * captured + shift, and the yaw of that turn in degrees.
    std::vector<Rotation3> plantTurns_;
    std::vector<Vec3> plantShifts_;
    std::vector<double> plantYaws_;
    // Per frame, how far the last correction moved the root to reach the
    // held feet (empty when it did not); a save bakes it into the root.
    std::vector<Vec3> rootMoves_;
    const BVHNode* capturedRoot_ = nullptr;
    int capturedFrames_ = 0;
    bool corrected_ = false;
};

}  // namespace kestrune
