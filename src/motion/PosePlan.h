// PosePlan: a figure's tree flattened once for FigurePose, checked step by step against the figure.
#pragma once

// The shape of a figure's tree as FigurePose walks it, flattened once: every
// node in file pre-order (each after its parent) with, for a joint, the
// rotations its channels apply in order and whether its translation samples
// move it (as BVHNode::translationAt says). A plan keeps the tree and the
// channel schemas only, never a sample or an offset, and is checked against
// the figure step by step without following the tree: while the checks pass,
// the plan is right however the samples were edited.
//
//     if (!plan.startsAt(figure.root.get())) plan.build(*figure.root);
//     for (std::size_t i = 0; i < plan.steps().size(); ++i)
//         if (!plan.holds(i)) ...  // the tree changed: build again

#include "motion/BVHNode.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kestrune {

class PosePlan {
public:
    static constexpr std::size_t kNoNode = static_cast<std::size_t>(-1);

    struct Step {
        const BVHNode* node;
        std::size_t parent;        // kNoNode for the root
        std::uint32_t rank;        // its place among the parent's children
        std::uint32_t childCount;
        int joint;                 // index of the joint's angles, -1 for an End Site
        int translation;           // index among the joints that translate, else -1
        int status;                // 0, or the drawing's code for a rotation channel without an axis
        int numChannels;           // the schema as planned
        std::uint64_t channels[6]; // each channel's type and axis, as channelKey reads them
        // For a joint turned once about each axis, 1 + 3 * first + second
        // (its axes in channel order); else 0, and the joint takes its turns.
        int order;
        int turns;
        int axes[6];               // the axis of each turn, 0 to 2, in channel order
    };

    void build(const BVHNode& root);

    // Whether root is the planned root; then, checked in order, each step
    // after its parent, whether node i has the planned children and schema.
    // Together they say the tree is the planned one.
    bool startsAt(const BVHNode* root) const { return !steps_.empty() && steps_[0].node == root; }
    // The node is read only once its parent (checked before it) is seen to
    // hold it: a node taken out of the tree may be gone.
    bool holds(std::size_t i) const {
        const Step& step = steps_[i];
        if (i > 0 && steps_[step.parent].node->children[step.rank].get() != step.node) return false;
        const BVHNode& node = *step.node;
        if (node.children.size() != step.childCount) return false;
        const DataFormat& format = node.data.format;
        if (format.numChannels != step.numChannels) return false;
        for (int k = 0; k < format.channelCount(); ++k)
            if (channelKey(format.channels[k]) != step.channels[k]) return false;
        return true;
    }

    const std::vector<Step>& steps() const { return steps_; }
    std::size_t jointCount() const { return jointCount_; }
    std::size_t translatedCount() const { return translatedCount_; }

private:
    struct Pending {
        const BVHNode* node;
        std::size_t parent;
        std::uint32_t rank;
    };
    void add(const Pending& next);

    // A channel's type and axis, side by side in the description, in one word.
    static std::uint64_t channelKey(const ChannelDesc& c) {
        static_assert(offsetof(ChannelDesc, axis) == sizeof(int) && 2 * sizeof(int) == sizeof(std::uint64_t));
        std::uint64_t key;
        std::memcpy(&key, &c.type, sizeof key);
        return key;
    }

    std::vector<Step> steps_;
    std::vector<Pending> pending_;
    std::size_t jointCount_ = 0;
    std::size_t translatedCount_ = 0;
};

}  // namespace kestrune
