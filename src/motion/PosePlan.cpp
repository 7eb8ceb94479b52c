// Building the flattened plan of a tree and each joint's rotations from its channels.
#include "motion/PosePlan.h"

#include "base/ErrorReport.h"

namespace kestrune {

void PosePlan::build(const BVHNode& root) {
    steps_.clear();
    jointCount_ = 0;
    translatedCount_ = 0;
    pending_.clear();
    pending_.push_back({&root, kNoNode, 0});
    while (!pending_.empty()) {
        const Pending next = pending_.back();
        pending_.pop_back();
        add(next);
    }
}

namespace {
// The rotations a joint's channels apply, in file order: none when one of
// them has no axis, as the drawing then does not turn the joint.
void planTurns(PosePlan::Step& step, const DataFormat& format) {
    step.status = 0;
    step.turns = 0;
    step.order = 0;
    for (int i = 0; i < format.channelCount(); ++i) {
        const ChannelDesc& c = format.channels[i];
        if (c.type != ChannelType::ROTATE) continue;
        if (c.axis < 0 || c.axis > 2) {
            step.status = kCodeBadAxis;
            step.turns = 0;
            return;
        }
        step.axes[step.turns++] = c.axis;
    }
    const int* a = step.axes;
    const bool eachAxisOnce = step.turns == 3 && a[0] != a[1] && a[1] != a[2] && a[0] != a[2];
    if (eachAxisOnce) step.order = 1 + 3 * a[0] + a[1];
}
}  // namespace

void PosePlan::add(const Pending& next) {
    const BVHNode& node = *next.node;
    const std::size_t index = steps_.size();
    Step& step = steps_.emplace_back();
    step.node = &node;
    step.parent = next.parent;
    step.rank = next.rank;
    step.childCount = static_cast<std::uint32_t>(node.children.size());
    step.joint = node.isLeaf() ? -1 : static_cast<int>(jointCount_++);
    const DataFormat& format = node.data.format;
    const bool translates = node.parent && !node.isLeaf() && format.declares(ChannelType::TRANSLATE);
    step.translation = translates ? static_cast<int>(translatedCount_++) : -1;
    step.numChannels = format.numChannels;
    for (int i = 0; i < format.channelCount(); ++i) step.channels[i] = channelKey(format.channels[i]);
    planTurns(step, format);
    for (std::size_t k = node.children.size(); k-- > 0;)
        pending_.push_back({node.children[k].get(), index, static_cast<std::uint32_t>(k)});
}

}  // namespace kestrune
