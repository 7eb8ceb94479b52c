#pragma once

#include "bvh/DataContainer.h"
#include "bvh/TextUtils.h"
#include "geometry/Vector3.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class BoundBox;

// One joint of the skeleton; owns its children. A node without children and
// without channels is a leaf (an End Site) and contributes only its offset; a
// joint that declares channels is read, drawn and written as a joint even
// when no child follows it.
class BVHNode {
public:
    BVHNode() = default;
    explicit BVHNode(BVHNode* parent) : parent(parent) {}
    virtual ~BVHNode();

    BVHNode(const BVHNode&) = delete;
    BVHNode& operator=(const BVHNode&) = delete;

    bool isLeaf() const { return children.empty() && data.format.channelCount() == 0; }

    int setName(StrVec tokens);
    int setOffset(StrVec tokens);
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

private:
    void drawBones(int shadowPass) const;
    void drawSkin(int shadowPass) const;
    void extendBox(BoundBox& box) const;
};
