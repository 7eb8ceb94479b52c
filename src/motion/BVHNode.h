// BVHNode: one joint of the skeleton or End Site, owning its children and its channel data.
#pragma once

#include "motion/DataContainer.h"
#include "base/Failure.h"
#include "base/TextUtils.h"
#include "math/Vector3.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace kestrune {

class BoundBox;

// One joint of the skeleton; owns its children. A node without children and
// without channels is a leaf (an End Site) and contributes only its offset; a
// joint that declares channels is read, drawn and written as a joint even
// when no child follows it.
class BVHNode {
public:
    BVHNode() = default;
    explicit BVHNode(BVHNode* parentNode) : parent(parentNode) {}
    virtual ~BVHNode();

    BVHNode(const BVHNode&) = delete;
    BVHNode& operator=(const BVHNode&) = delete;

    bool isLeaf() const { return children.empty() && data.format.channelCount() == 0; }
    // Where the node's origin stands in its parent's frame at a frame: its
    // OFFSET plus, below the root, its translation sample there. The root's
    // own samples move the figure through its placement instead.
    Vector3 translationAt(int frameIndex) const {
        const std::vector<Vector3>& samples = data.positions;
        if (!parent || frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= samples.size()) return offset;
        const Vector3& sample = samples[static_cast<std::size_t>(frameIndex)];
        return {offset.x + sample.x, offset.y + sample.y, offset.z + sample.z};
    }

    int setName(StrVec tokens);
    int setOffset(StrVec tokens);
    // setOffset without the report: the failure tells it.
    Failure readOffset(const StrVec& tokens);
    void allocateFrames(int n);
    int readFrameData(const StrVec& tokens, int& index);
    int drawFrame(int frameIndex, int shadowPass, bool showSkeleton, bool showSkin,
                  bool showJoints, BoundBox* box, double jointRadius = 0.5) const;
    int writeNode(std::ostream& out, int depth, bool isRoot) const;
    int writeFrame(std::ostream& out, int frameIndex) const;

    BVHNode* parent = nullptr;
    std::vector<std::unique_ptr<BVHNode>> children;
    Vector3 offset;
    DataContainer data;
    std::string name;
};

}  // namespace kestrune
