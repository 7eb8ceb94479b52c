#include "bvh/FigurePose.h"

#include "bvh/BVHFigure.h"
#include "geometry/BoundBox.h"
#include "geometry/SinCos.h"

namespace {
// 0 when the joint can be turned at the frame, else the drawing's code.
int rotationStatus(const DataContainer& data, int frameIndex) {
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= data.rotations.size()) return 15;
    const ChannelDesc* channels = data.format.channels;
    for (int i = 0; i < data.format.channelCount(); ++i)
        if (channels[i].type == ROTATE && (channels[i].axis < 0 || channels[i].axis > 2)) return 16;
    return 0;
}
// Poses are mostly taken frame after frame; each joint's samples are a stream
// of their own, more than the processor follows by itself.
void prefetchAhead(const std::vector<Vector3>& samples, int frameIndex) {
    constexpr std::size_t kAhead = 16;
    const std::size_t ahead = static_cast<std::size_t>(frameIndex) + kAhead;
    if (ahead < samples.size()) __builtin_prefetch(&samples[ahead]);
}
}  // namespace

int applyJointRotation(RigidTransform& t, const DataContainer& data, int frameIndex) {
    const int status = rotationStatus(data, frameIndex);
    if (status != 0) return status;
    const double* angles = &data.rotations[frameIndex].x;
    const ChannelDesc* channels = data.format.channels;
    for (int i = 0; i < data.format.channelCount(); ++i)
        if (channels[i].type == ROTATE) t.rotate(channels[i].axis, angles[channels[i].axis]);
    return 0;
}

// One walk over the tree lists the nodes and the angles; the sines and
// cosines of all angles are then taken at once, and the transforms composed
// down the list.
int FigurePose::evaluate(const BVHFigure& figure, int frameIndex) {
    entries_.clear();
    angles_.clear();
    failedNode_ = kNoNode;
    failure_ = 0;
    if (!figure.root) return 14;
    if (frameIndex < 0 || frameIndex >= figure.numFrames) return 15;

    pending_.clear();
    pending_.push_back({figure.root.get(), kNoNode});
    while (!pending_.empty()) {
        const Pending next = pending_.back();
        pending_.pop_back();
        collect(*next.node, next.parent, frameIndex);
    }
    sines_.resize(angles_.size());
    cosines_.resize(angles_.size());
    sinCosDegrees(angles_.data(), sines_.data(), cosines_.data(), angles_.size());

    RigidTransform placement;
    const Vector3 p = figure.getRootPosition(frameIndex);
    placement.translate(p.x, p.y, p.z);
    if (figure.adjustRotation) placement.rotate(1, figure.yawTrack[frameIndex].y);
    compose(placement);
    return failure_;
}

void FigurePose::collect(const BVHNode& node, std::size_t parent, int frameIndex) {
    const std::size_t index = entries_.size();
    entries_.push_back({&node, parent, -1, {}});
    if (node.isLeaf()) return;
    const int status = rotationStatus(node.data, frameIndex);
    if (status == 0) {
        entries_[index].firstAngle = static_cast<int>(angles_.size());
        const std::vector<Vector3>& rotations = node.data.rotations;
        prefetchAhead(rotations, frameIndex);
        const double* angles = &rotations[frameIndex].x;
        const DataFormat& format = node.data.format;
        for (int i = 0; i < format.channelCount(); ++i)
            if (format.channels[i].type == ROTATE) angles_.push_back(angles[format.channels[i].axis]);
    } else if (failure_ == 0) {
        failure_ = status;
        failedNode_ = index;
    }
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
        pending_.push_back({child->get(), index});
}

void FigurePose::compose(const RigidTransform& placement) {
    for (Entry& e : entries_) {
        // The joint's own turn first, then onto the parent's: the joints'
        // turns do not wait for one another.
        RigidTransform local;
        if (e.firstAngle >= 0) {
            const DataFormat& format = e.node->data.format;
            int k = e.firstAngle;
            for (int i = 0; i < format.channelCount(); ++i) {
                if (format.channels[i].type != ROTATE) continue;
                local.rotate(format.channels[i].axis, sines_[k], cosines_[k]);
                ++k;
            }
        }
        const RigidTransform& parent = e.parent == kNoNode ? placement : entries_[e.parent].world;
        e.world = RigidTransform::child(parent, e.node->offset, local.r);
    }
}

// The drawing adds, at each joint it turned, the joint's origin and its
// children's origins; a failed joint ends the walk before its own turn. In
// pre-order that is every node whose parent precedes the failed joint.
void FigurePose::extendBox(BoundBox& box) const {
    const std::size_t reached = failedNode_ == kNoNode ? entries_.size() : failedNode_;
    if (entries_.empty() || entries_[0].node->isLeaf() || reached == 0) return;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const bool added = i == 0 || entries_[i].parent < reached;
        if (!added) continue;
        const Vector3 p = position(i);
        box.extend(p.x, p.y, p.z);
    }
}
