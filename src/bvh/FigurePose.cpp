#include "bvh/FigurePose.h"

#include "bvh/BVHFigure.h"
#include "bvh/ErrorReport.h"
#include "geometry/BoundBox.h"
#include "geometry/SinCos.h"

#include <cstring>

namespace {
// 0 when the joint can be turned at the frame, else the drawing's code.
int rotationStatus(const DataContainer& data, int frameIndex) {
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= data.rotations.size()) return kCodeFrameOutOfRange;
    const ChannelDesc* channels = data.format.channels;
    for (int i = 0; i < data.format.channelCount(); ++i)
        if (channels[i].type == ROTATE && (channels[i].axis < 0 || channels[i].axis > 2)) return kCodeBadAxis;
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
    if (!figure.root) return kCodeNoRoot;
    if (frameIndex < 0 || frameIndex >= figure.numFrames) return kCodeFrameOutOfRange;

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
    // Filled field by field: a whole temporary copied in stalls the
    // processor's store forwarding, which shows on every node.
    const std::size_t index = entries_.size();
    Entry& entry = entries_.emplace_back();
    entry.node = &node;
    entry.parent = parent;
    entry.firstAngle = -1;
    entry.turns = 0;
    if (node.isLeaf()) return;
    const int status = rotationStatus(node.data, frameIndex);
    if (status == 0) {
        Entry& e = entries_[index];
        e.firstAngle = static_cast<int>(angles_.size());
        const std::vector<Vector3>& rotations = node.data.rotations;
        prefetchAhead(rotations, frameIndex);
        const double* angles = &rotations[frameIndex].x;
        const DataFormat& format = node.data.format;
        for (int i = 0; i < format.channelCount(); ++i) {
            const ChannelDesc& c = format.channels[i];
            if (c.type != ROTATE) continue;
            e.axes[e.turns++] = c.axis;
            angles_.push_back(angles[c.axis]);
        }
    } else if (failure_ == 0) {
        failure_ = status;
        failedNode_ = index;
    }
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
        Pending& next = pending_.emplace_back();
        next.node = child->get();
        next.parent = index;
    }
}

// Each node's transform is its parent's times [L | offset], L the node's own
// turn: the columns of the result are sums of the parent's columns, four
// doubles at a time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
void FigurePose::compose(const RigidTransform& placement) {
    using Lanes = double __attribute__((vector_size(32)));
    worlds_.resize(entries_.size());
    Columns root;
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 4; ++row) root.columns[col][row] = row < 3 ? placement.r[3 * col + row] : 0.0;
    for (int row = 0; row < 4; ++row) root.columns[3][row] = row < 3 ? placement.t[row] : 1.0;

    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        RigidTransform local;
        for (int k = 0; k < e.turns; ++k)
            local.rotate(e.axes[k], sines_[e.firstAngle + k], cosines_[e.firstAngle + k]);
        const Columns& parent = e.parent == kNoNode ? root : worlds_[e.parent];
        Lanes p[4];
        for (int col = 0; col < 4; ++col) std::memcpy(&p[col], parent.columns[col], sizeof(Lanes));
        const Vector3& offset = e.node->offset;
        Lanes out[4];
        for (int col = 0; col < 3; ++col)
            out[col] = p[0] * local.r[3 * col] + p[1] * local.r[3 * col + 1] + p[2] * local.r[3 * col + 2];
        out[3] = p[0] * offset.x + p[1] * offset.y + p[2] * offset.z + p[3];
        for (int col = 0; col < 4; ++col) std::memcpy(worlds_[i].columns[col], &out[col], sizeof(Lanes));
    }
}

RigidTransform FigurePose::transform(std::size_t i) const {
    RigidTransform t;
    const Columns& w = worlds_[i];
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row) t.r[3 * col + row] = w.columns[col][row];
    for (int row = 0; row < 3; ++row) t.t[row] = w.columns[3][row];
    return t;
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
