// FigurePose: where every joint stands at a frame, computed on the processor as the drawing places it.
#pragma once

// Where every joint and End Site of a figure stands at one frame, computed on
// the processor exactly as BVHFigure::drawFigure places them: the figure's
// placement and yaw (with the Adjust switches), then down the tree each
// node's OFFSET, moved by its translation sample below the root
// (BVHNode::translationAt), and, for a joint, its rotations in its own
// channel order.
//
//     FigurePose pose;                      // keep it: later calls reuse its buffer
//     pose.evaluate(figure, frame);         // 0, or the code drawFigure returns
//     for (std::size_t i = 0; i < pose.size(); ++i)
//         use(pose.node(i), pose.position(i), pose.transform(i));
//
// Nodes come in depth-first pre-order as the file lists them (ROOT, JOINTs and
// End Sites), each after its parent. A node's transform maps its own
// coordinates to the world: for a joint it includes the joint's rotation, for
// a leaf (which the drawing does not rotate) only its offset. The tree is
// flattened once and checked, not walked, on later calls. Evaluating
// allocates only while the tree grows beyond what the object has seen.
//
// A caller that walks many frames poses them as one run, the tree checked
// once for all of them:
//
//     pose.evaluateFrames(figure, 0, figure.numFrames, [&](int frame, int code) {
//         use(frame, pose.position(i));     // this frame's pose
//     });

#include "motion/BVHNode.h"
#include "motion/PosePlan.h"
#include "math/RigidTransform.h"

#include <cstddef>
#include <vector>

namespace kestrune {

class BVHFigure;
class BoundBox;

class FigurePose {
public:
    static constexpr std::size_t kNoNode = PosePlan::kNoNode;

    // 0 on success; 14 without a root, 15 for a frame outside the clip (and
    // then the pose is empty). A joint with rotation channels but no rotation
    // sample for the frame (15) or a rotation channel without an axis (16)
    // stays unrotated, the rest of the tree is still placed, and failedNode()
    // names the first such joint, where the drawing stops with that code. A
    // joint without rotation channels is simply not turned.
    int evaluate(const BVHFigure& figure, int frameIndex);
    // The tree below root (root included) as BVHNode::drawFrame places it
    // under the matrix it starts from: root at its OFFSET from the origin
    // (moved by its translation sample where it is a joint below the
    // figure's root), without the figure's placement and yaw. 0, or the first failed joint's
    // code as above; a frame before the first is beyond every joint's samples.
    int evaluate(const BVHNode& root, int frameIndex);

    // Poses the frames first to end - 1 of the clip in turn and, after each,
    // calls use(frameIndex, code) with this object holding that frame's pose
    // and code as evaluate(figure, frameIndex) would leave them. use must
    // neither change the figure nor pose with this object. Frames outside the
    // clip are left out.
    template <class Use>
    void evaluateFrames(const BVHFigure& figure, int first, int end, Use&& use) {
        if (!beginRun(figure, first, end)) return;
        for (int block = first; block < end; block += kBlockFrames) {
            const int frames = end - block < kBlockFrames ? end - block : kBlockFrames;
            poseBlock(&figure, block, frames);
            for (int k = 0; k < frames; ++k) {
                show(k);
                use(block + k, failure_);
            }
        }
    }

    std::size_t size() const { return size_; }
    // The frame posed.
    int frame() const { return frame_; }
    const BVHNode& node(std::size_t i) const { return *plan_.steps()[i].node; }
    // The parent's index, kNoNode for the root.
    std::size_t parent(std::size_t i) const { return plan_.steps()[i].parent; }
    RigidTransform transform(std::size_t i) const;
    Vector3 position(std::size_t i) const {
        const double* origin = worlds_[shown_ + i + 1].columns[3];
        return {origin[0], origin[1], origin[2]};
    }
    std::size_t failedNode() const { return failedNode_; }
    // Prints what the joint drawing prints when it stops at the failed joint:
    // the joint's reports, then one line for each joint above it.
    void reportFailedWalk() const;

    // Grows box by every node's position, as the measuring drawing pass does:
    // up to a failed joint, only the nodes the drawing reached before it.
    void extendBox(BoundBox& box) const;

private:
    // A transform as the four columns of its 4x4 matrix (the last row left
    // out), laid out for vector instructions.
    struct alignas(32) Columns {
        double columns[4][4];
    };
    // Where a joint's rotation samples are, its planned step, and the code
    // for a frame beyond its samples (0 for a joint that does not turn).
    struct Source {
        const Vector3* samples;
        std::size_t count;
        std::size_t step;
        int status;
        int missing;
    };
    // The first node a frame could not turn, and the code.
    struct Failure {
        std::size_t node;
        int code;
    };
    // Frames posed together in a run: their angles gathered, their sines and
    // cosines taken and their transforms composed side by side.
    static constexpr int kBlockFrames = 2;

    // Checks the plan (making it again when the tree changed) and notes each
    // joint's samples.
    void preparePlan(const BVHNode& root);
    // What a new plan says of each joint: its step, codes and translation.
    void noteSteps();
    bool noteSources();
    // No pose yet, and no failure.
    void clear();
    bool beginRun(const BVHFigure& figure, int& first, int& end);
    // The poses of frames first to first + frames - 1, at most a block,
    // placed by the figure, or from the origin without one.
    void poseBlock(const BVHFigure* figure, int first, int frames);
    // Every joint's X, Y and Z angles at each frame of the block, the
    // figure's yaw last, and the failures.
    void gatherAngles(const BVHFigure* figure, int first, int frames);
    // Where each joint that translates stands from its parent at each frame
    // of the block.
    void gatherTranslations(int first, int frames);
    // The transforms of frame first, or of it and the next one together.
    void composeOne(const BVHFigure* figure, int first);
    void composeTwo(const BVHFigure* figure, int first);
    // Makes frame k of the block the one the accessors show.
    void show(int k);

    PosePlan plan_;
    std::vector<Source> sources_;
    // The joints whose translation samples move them, in plan order, and
    // their x, y and z from the parent for each frame of a block.
    std::vector<const BVHNode*> translated_;
    std::vector<double> translations_;
    std::size_t size_ = 0;
    // For each frame of a block, the figure's placement, then every node's
    // transform; and where the frame shown starts.
    std::vector<Columns> worlds_;
    std::size_t shown_ = 0;
    int blockFirst_ = 0;
    int frame_ = 0;
    // Every angle of a block of frames, a frame after the other, and their
    // sines and cosines, taken together.
    std::vector<double> angles_;
    std::vector<double> sines_;
    std::vector<double> cosines_;
    Failure failures_[kBlockFrames] = {};
    std::size_t failedNode_ = kNoNode;
    int failure_ = 0;
};

}  // namespace kestrune
