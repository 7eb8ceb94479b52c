#pragma once

// The shape of a figure's tree as FigurePose walks it, flattened once: every
// node in file pre-order (each after its parent) with, for a joint, the
// rotations its channels apply in order. A plan keeps the tree and the
// channel schemas only, never a sample or an offset, and matches() checks
// both against the figure without following the tree: as long as it says
// yes, the plan is right however the samples were edited.

#include "bvh/BVHNode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class BVHFigure;

class PosePlan {
public:
    static constexpr std::size_t kNoNode = static_cast<std::size_t>(-1);

    // One rotation of a joint: the angle's place among the figure's angles
    // (three per joint, X, Y, Z) and its axis, 0 to 2.
    struct Turn {
        std::uint32_t angle;
        std::uint32_t axis;
    };
    struct Step {
        const BVHNode* node;
        std::size_t parent;        // kNoNode for the root
        std::uint32_t rank;        // its place among the parent's children
        std::uint32_t childCount;
        int joint;                 // index of the joint's angles, -1 for an End Site
        int status;                // 0, or the drawing's code for a rotation channel without an axis
        int numChannels;           // the schema as planned
        int channelTypes[6];
        int channelAxes[6];
        int turns;
        Turn turn[6];
        // For a joint turned once about each axis, 1 + 3 * first + second
        // (its axes in channel order); else 0.
        int order;
    };

    void build(const BVHFigure& figure);
    bool matches(const BVHFigure& figure) const;
    // The parts of matches(): the figure's root is the planned one, and node
    // i has the planned children and schema. Steps checked in order, each
    // after its parent, make matches().
    bool rootOf(const BVHFigure& figure) const;
    bool holds(std::size_t i) const {
        const Step& step = steps_[i];
        const BVHNode& node = *step.node;
        if (node.children.size() != step.childCount) return false;
        if (i > 0 && steps_[step.parent].node->children[step.rank].get() != &node) return false;
        const DataFormat& format = node.data.format;
        if (format.numChannels != step.numChannels) return false;
        for (int k = 0; k < format.channelCount(); ++k)
            if (format.channels[k].type != step.channelTypes[k] || format.channels[k].axis != step.channelAxes[k])
                return false;
        return true;
    }

    const std::vector<Step>& steps() const { return steps_; }
    std::size_t jointCount() const { return jointCount_; }

private:
    struct Pending {
        const BVHNode* node;
        std::size_t parent;
        std::uint32_t rank;
    };
    void add(const Pending& next);

    std::vector<Step> steps_;
    std::vector<Pending> pending_;
    std::size_t jointCount_ = 0;
};
