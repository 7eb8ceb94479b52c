// Copies a range of frames of a figure: the joint tree with its samples, and the tracks.
#include "motion/FrameCopy.h"

#include "motion/BVHFigure.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kestrune {

namespace {
// The values first to first + count - 1, as many of them as there are.
std::vector<Vector3> slice(const std::vector<Vector3>& values, int first, int count) {
    // Both ends are clamped to the size, so a short or empty vector never puts an iterator past
    // its end: with 10 values, first 8 and count 5, begin is 8 and end 10, giving two values; with
    // first 12 both are 10 and the result is empty.
    const std::size_t begin = std::min(values.size(), static_cast<std::size_t>(first));
    const std::size_t end = std::min(values.size(), static_cast<std::size_t>(first + count));
    return {values.begin() + begin, values.begin() + end};
}

// Leaves children empty; copyTree fills them in, handing over the copied parent so that the new
// tree never points back into the source.
std::unique_ptr<BVHNode> copyNode(const BVHNode& from, BVHNode* parent, int first, int count) {
    auto node = std::make_unique<BVHNode>(parent);
    node->name = from.name;
    node->offset = from.offset;
    DataContainer& data = node->data;
    data.format = from.data.format;
    data.hasPositions = from.data.hasPositions;
    data.hasRotations = from.data.hasRotations;
    // The requested count, even where the slices below come out shorter.
    data.numFrames = count;
    data.positions = slice(from.data.positions, first, count);
    data.rotations = slice(from.data.rotations, first, count);
    return node;
}

// Without recursion, so that no depth of tree can exhaust the stack.
std::unique_ptr<BVHNode> copyTree(const BVHNode& root, int first, int count) {
    std::unique_ptr<BVHNode> top = copyNode(root, nullptr, first, count);
    std::vector<std::pair<const BVHNode*, BVHNode*>> pending{{&root, top.get()}};
    while (!pending.empty()) {
        // Taken by value, since pop_back destroys the entry and the pushes below may reallocate
        // the stack.
        const auto [from, to] = pending.back();
        pending.pop_back();
        for (const auto& child : from->children) {
            // Appending in source order keeps siblings in place although the stack visits the last
            // one first; blendLoopEnds pairs joints of both trees by index and relies on this.
            to->children.push_back(copyNode(*child, to, first, count));
            pending.push_back({child.get(), to->children.back().get()});
        }
    }
    return top;
}
}  // namespace

std::unique_ptr<BVHFigure> copyFrames(const BVHFigure& figure, int first, int last) {
    if (!figure.root) return nullptr;
    // Both ends count: frames 10 to 14 make 5.
    const int count = last - first + 1;
    auto copy = std::make_unique<BVHFigure>();
    copy->root = copyTree(*figure.root, first, count);
    copy->offsetTrack = slice(figure.offsetTrack, first, count);
    copy->headingTrack = slice(figure.headingTrack, first, count);
    copy->yawTrack = slice(figure.yawTrack, first, count);
    copy->placementTrack = slice(figure.placementTrack, first, count);
    copy->fileName = figure.fileName;
    copy->numFrames = count;
    copy->frameTime = figure.frameTime;
    copy->adjustOffsets = figure.adjustOffsets;
    copy->adjustRotation = figure.adjustRotation;
    copy->jointRadius = figure.jointRadius;
    return copy;
}

}  // namespace kestrune
