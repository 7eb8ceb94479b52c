/*
 * Flattens a figure's tree into a list of steps and later tells whether the figure still has that
 * shape. build() drives an explicit stack: add() turns each popped node into a step and pushes its
 * children with that step's index, so a parent is listed before its children. matches() checks the
 * list in the same order.
 */
#include "bvh/PosePlan.h"

#include "bvh/BVHFigure.h"
#include "bvh/ErrorReport.h"

void PosePlan::build(const BVHFigure& figure) {
    steps_.clear();
    jointCount_ = 0;
    if (!figure.root) return;
    pending_.clear();
    pending_.push_back({figure.root.get(), kNoNode, 0});
    while (!pending_.empty()) {
        const Pending next = pending_.back();
        pending_.pop_back();
        add(next);
    }
}

void PosePlan::add(const Pending& next) {
    const BVHNode& node = *next.node;
    const std::size_t index = steps_.size();
    Step& step = steps_.emplace_back();
    step.node = &node;
    step.parent = next.parent;
    step.rank = next.rank;
    step.childCount = static_cast<std::uint32_t>(node.children.size());
    step.joint = node.isLeaf() ? -1 : static_cast<int>(jointCount_++);
    step.status = 0;
    step.turns = 0;
    const DataFormat& format = node.data.format;
    step.numChannels = format.numChannels;
    for (int i = 0; i < format.channelCount(); ++i) {
        const ChannelDesc& c = format.channels[i];
        step.channelTypes[i] = c.type;
        step.channelAxes[i] = c.axis;
        if (c.type != ROTATE || step.joint < 0) continue;
        if (c.axis < 0 || c.axis > 2) step.status = kCodeBadAxis;
        if (step.status != 0) continue;
        const auto axis = static_cast<std::uint32_t>(c.axis);
        // Angles lie three per joint, so joint 2 turning about Y (axis 1) reads angle 7.
        step.turn[step.turns++] = {static_cast<std::uint32_t>(3 * step.joint) + axis, axis};
    }
    // One bad axis drops the joint's turns altogether, those gathered before it included.
    if (step.status != 0) step.turns = 0;
    step.order = 0;
    const Turn* t = step.turn;
    const bool eachAxisOnce = step.turns == 3 && t[0].axis != t[1].axis && t[1].axis != t[2].axis &&
                              t[0].axis != t[2].axis;
    // Channels Z, X, Y give 1 + 3 * 2 + 0 = 7; the third axis follows from the first two.
    if (eachAxisOnce) step.order = static_cast<int>(1 + 3 * t[0].axis + t[1].axis);
    // Pushed last to first, so that the first child is popped next and its whole subtree precedes
    // its siblings.
    for (std::size_t k = node.children.size(); k-- > 0;)
        pending_.push_back({node.children[k].get(), index, static_cast<std::uint32_t>(k)});
}

bool PosePlan::rootOf(const BVHFigure& figure) const {
    return !steps_.empty() && steps_[0].node == figure.root.get();
}

// The root is the figure's, every node has as many children as planned and
// each is where the plan puts it, and every schema is as planned: then the
// tree is the planned one, node for node.
bool PosePlan::matches(const BVHFigure& figure) const {
    if (!rootOf(figure)) return false;
    // A parent's child count is checked before a child's rank indexes into its children.
    for (std::size_t i = 0; i < steps_.size(); ++i)
        if (!holds(i)) return false;
    return true;
}
