// ChainPose: the pose of only the nodes between the root and a few chosen ends, such as the feet.
#pragma once

// Where the nodes on the way from the root down to a few chosen nodes stand
// at one frame, in the figure's own frame of reference: as FigurePose places
// them with the figure's placement and yaw left out (the root joint at its
// OFFSET from the origin). Measuring a leg needs a handful of the figure's
// joints; this evaluates only those. A FigurePose of the whole tree in its
// place is slower: finding the plants of a 100,000-frame walk of 38 nodes
// (bench_foot_planting, plants_capture_100k_one_core) takes 161 ms with it,
// 145 ms with this.
//
//     ChainPose chains(*figure.root, {foot.point, ...});
//     chains.evaluate(frame);
//     chains.position(chains.indexOf(foot.point));

#include "math/Rotation3.h"

#include <cstddef>
#include <vector>

namespace kestrune {

class BVHNode;

class ChainPose {
public:
    static constexpr std::size_t kNoNode = static_cast<std::size_t>(-1);

    // The root and every ancestor of each end, each after its parent; the
    // ends must lie below the root.
    ChainPose(const BVHNode& root, const std::vector<const BVHNode*>& ends);

    // A joint without a rotation sample for the frame, or with a rotation
    // channel without an axis, stays unrotated, as in FigurePose.
    void evaluate(int frameIndex);

    std::size_t size() const { return entries_.size(); }
    const BVHNode* node(std::size_t i) const { return entries_[i].node; }
    // The node's index; size() when it is not on a chain.
    std::size_t indexOf(const BVHNode* node) const;
    // The parent's index, kNoNode for the root.
    std::size_t parent(std::size_t i) const { return entries_[i].parent; }
    // The node's own axes in the figure's frame, and its origin.
    const Rotation3& rotation(std::size_t i) const { return rotations_[i]; }
    const Vec3& position(std::size_t i) const { return positions_[i]; }

private:
    struct Entry {
        const BVHNode* node;
        std::size_t parent;
        Vec3 offset;
        bool translates = false;  // its translation samples move it (BVHNode::translationAt)
        int turns = 0;  // rotation channels, 0 for a leaf or a joint with a bad axis
        int axes[6] = {};
    };

    std::vector<Entry> entries_;
    std::vector<Rotation3> rotations_;
    std::vector<Vec3> positions_;
    std::vector<double> angles_, sines_, cosines_;
};

}  // namespace kestrune
