// Collecting the root-to-end chains and posing only their nodes at a frame.
#include "feet/ChainPose.h"

#include "motion/BVHNode.h"
#include "math/SinCos.h"

#include <algorithm>

namespace kestrune {

namespace {
// The axes of the rotation channels, in channel order, and their count: 0
// when one of them has no axis, as the drawing then does not turn the joint.
int rotationAxes(const DataFormat& format, int axes[6]) {
    int turns = 0;
    for (int i = 0; i < format.channelCount(); ++i) {
        const ChannelDesc& c = format.channels[i];
        if (c.type != ChannelType::ROTATE) continue;
        if (c.axis < 0 || c.axis > 2) return 0;
        axes[turns++] = c.axis;
    }
    return turns;
}
}  // namespace

ChainPose::ChainPose(const BVHNode& root, const std::vector<const BVHNode*>& ends) {
    for (const BVHNode* end : ends) {
        std::vector<const BVHNode*> way;
        // Climbs from the end to the root, or to the first node already stored, so ancestors
        // shared by two ends are stored once and a repeated end adds nothing. indexOf equals
        // size() only for a node not yet stored.
        for (const BVHNode* n = end; n && indexOf(n) == size(); n = n == &root ? nullptr : n->parent) way.push_back(n);
        // Stored in reverse of the climb, so that a parent is in entries_ before indexOf looks it
        // up for its child, and evaluate finds the parent's pose ready.
        for (auto n = way.rbegin(); n != way.rend(); ++n) {
            Entry e{*n, *n == &root ? kNoNode : indexOf((*n)->parent), Vec3((*n)->offset)};
            e.turns = rotationAxes((*n)->data.format, e.axes);
            e.translates = !(*n)->data.positions.empty();
            entries_.push_back(e);
        }
    }
    rotations_.resize(entries_.size());
    positions_.resize(entries_.size());
}

std::size_t ChainPose::indexOf(const BVHNode* node) const {
    const auto at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.node == node; });
    return static_cast<std::size_t>(at - entries_.begin());
}

// Works in two passes: the first gathers all angles so that their sines and cosines are computed
// in one batch, the second places the nodes and uses up the results in the same order.
void ChainPose::evaluate(int frameIndex) {
    // A negative frame becomes a huge k, which counts as having no rotation sample.
    const auto k = static_cast<std::size_t>(frameIndex);
    angles_.clear();
    for (const Entry& e : entries_) {
        if (e.turns == 0 || k >= e.node->data.rotations.size()) continue;
        const double* sample = &e.node->data.rotations[k].x;
        // The sample is indexed by axis but pushed in channel order: axes {2, 0, 1} push z, x, y.
        for (int i = 0; i < e.turns; ++i) angles_.push_back(sample[e.axes[i]]);
    }
    sines_.resize(angles_.size());
    cosines_.resize(angles_.size());
    sinCosDegrees(angles_.data(), sines_.data(), cosines_.data(), angles_.size());

    std::size_t angle = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const bool top = e.parent == kNoNode;
        Rotation3& r = rotations_[i];
        r = top ? Rotation3() : rotations_[e.parent];
        const Vec3 local = e.translates ? Vec3(e.node->translationAt(frameIndex)) : e.offset;
        // The parent's rotation places the node; its own rotation turns only what hangs below it.
        positions_[i] = top ? local : positions_[e.parent] + rotations_[e.parent].apply(local);
        // Must skip exactly the joints the first pass skipped, or angle would point at another
        // joint's values from here on.
        if (e.turns == 0 || k >= e.node->data.rotations.size()) continue;
        for (int t = 0; t < e.turns; ++t, ++angle) r.turnAbout(e.axes[t], sines_[angle], cosines_[angle]);
    }
}

}  // namespace kestrune
