// Joint naming, offsets, frame storage and reading, and the tree's release without recursion.
#include "motion/BVHNode.h"

#include "base/ErrorReport.h"

namespace kestrune {

// Children are released from an explicit list rather than by recursion, so
// that no tree, however deep, can exhaust the call stack.
BVHNode::~BVHNode() {
    std::vector<std::unique_ptr<BVHNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<BVHNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children) pending.push_back(std::move(child));
        node->children.clear();
    }
}

int BVHNode::setName(StrVec tokens) {
    name.clear();
    for (std::size_t i = 1; i < tokens.size(); ++i) name += tokens[i];
    return 0;
}

int BVHNode::setOffset(StrVec tokens) { return reportFailure(readOffset(tokens)); }

Failure BVHNode::readOffset(const StrVec& tokens) {
    if (tokens.size() < 4)
        return {kCodeOffsetTooShort, "DataContainer::setData()", "Not enough values in offset string to fill offsets."};
    offset = Vector3(toDouble(tokens[1]), toDouble(tokens[2]), toDouble(tokens[3]));
    return {};
}

void BVHNode::allocateFrames(int n) {
    if (isLeaf()) return;
    data.allocate(n);
    for (auto& child : children) child->allocateFrames(n);
}

int BVHNode::readFrameData(const StrVec& tokens, int& index) {
    if (isLeaf()) return 0;
    const int code = data.setData(tokens, index);
    if (code != 0) return code;
    for (auto& child : children) {
        const int childCode = child->readFrameData(tokens, index);
        if (childCode != 0) return childCode;
    }
    return 0;
}

}  // namespace kestrune
