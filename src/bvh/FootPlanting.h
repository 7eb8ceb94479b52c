#pragma once

#include "bvh/FootContacts.h"
#include "bvh/Rotation3.h"
#include "geometry/Vector3.h"

#include <cstddef>
#include <memory>
#include <vector>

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

// Holds each foot still on the floor while it stands, after the root has been
// re-laid along an edited path. The contact runs are found once in the motion
// as it is when captured (a load, a save); every later re-lay puts each run
// at one place, where the re-lay puts the foot at the run's middle frame, by
// turning hip and knee (the ankle keeping its orientation to the floor as
// in the captured motion, turned by the path at the middle frame) and blends
// the correction out over a few frames on each side. The corrected angles are
// written into the joints' own rotation samples, in their channel order, so
// that the drawing, the pose and the writer all see them; restore() puts the
// captured angles back.
class FootPlanting {
public:
    struct Plant {
        int foot = 0;
        ContactRun run;
        Vector3 position;  // where the foot is held
    };

    // Takes the figure as drawn now as the motion to correct from.
    void capture(BVHFigure& figure);
    // Drops the capture (the figure's motion was replaced).
    void forget();
    // The same plants again, their legs taken from the figure as drawn now
    // with the captured angles put back (after a save baked the root's
    // path into its samples).
    void recapture(BVHFigure& figure);
    bool captured() const { return capturedRoot != nullptr; }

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
        Vec3 footLocal;  // the foot's point from the ankle, in the ankle's axes
        double angles[kJoints][3];  // by axis, as captured
        double bakedYaw;  // the yaw saves have baked into the root since the capture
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
        Vec3 kneeOffset, ankleOffset;
        std::vector<Step> steps;
        std::unique_ptr<LegPose[], Unmade> poses;  // every frame of the clip
    };
    struct ChainIndex {
        std::size_t parent, hip, knee, ankle, point;
    };

    std::vector<const BVHNode*> chainEnds() const;
    std::vector<ChainIndex> chainIndices(const ChainPose& pose) const;
    void take(const BVHFigure& figure, const ChainPose& pose, bool rebasing,
              std::vector<std::vector<Vector3>>* tracks);
    void planLeg(Leg& leg, const std::vector<ContactRun>& runs, int frames, double frameTime);
    const Step& middleOf(const Plant& plant) const;
    void correctAll(BVHFigure& figure) const;
    void correctRange(BVHFigure& figure, const Leg& leg, std::size_t first, std::size_t last) const;
    // The yaw turns a frame's correction needs, in degrees: the figure's, and
    // the ankle's towards the plant's.
    struct Turns {
        double figure, ankle;
    };
    Turns turnsAt(const BVHFigure& figure, const Step& step, double bakedYaw) const;
    void localRotations(const BVHFigure& figure, const Leg& leg, const Step& step, const double* sines,
                        const double* cosines, Rotation3 locals[kJoints]) const;
    bool holds(const BVHFigure& figure) const;

    std::vector<Leg> legs;
    std::vector<Plant> plants_;
    // Per plant: where it is held, and the figure's yaw at its middle frame
    // counted from the capture.
    std::vector<Vec3> plantPositions;
    std::vector<double> plantYaws;
    const BVHNode* capturedRoot = nullptr;
    int capturedFrames = 0;
    bool corrected = false;
};
