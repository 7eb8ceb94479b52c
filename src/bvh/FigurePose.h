#pragma once

// Where every joint and End Site of a figure stands at one frame, computed on
// the processor exactly as BVHFigure::drawFigure places them: the figure's
// placement and yaw (with the Adjust switches), then down the tree each
// node's OFFSET and, for a joint, its rotations in its own channel order.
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

#include "bvh/BVHNode.h"
#include "bvh/PosePlan.h"
#include "geometry/RigidTransform.h"

#include <cstddef>
#include <vector>

class BVHFigure;
class BoundBox;

class FigurePose {
public:
    static constexpr std::size_t kNoNode = PosePlan::kNoNode;

    // 0 on success; 14 without a root, 15 for a frame outside the clip (and
    // then the pose is empty). A joint that has no rotation sample for the
    // frame (15) or a rotation channel without an axis (16) stays unrotated,
    // the rest of the tree is still placed, and failedNode() names the first
    // such joint, where the drawing stops with that code.
    int evaluate(const BVHFigure& figure, int frameIndex);

    std::size_t size() const { return size_; }
    const BVHNode& node(std::size_t i) const { return *plan_.steps()[i].node; }
    // The parent's index, kNoNode for the root.
    std::size_t parent(std::size_t i) const { return plan_.steps()[i].parent; }
    RigidTransform transform(std::size_t i) const;
    Vector3 position(std::size_t i) const {
        const double* origin = worlds_[i + 1].columns[3];
        return {origin[0], origin[1], origin[2]};
    }
    std::size_t failedNode() const { return failedNode_; }

    // Grows box by every node's position, as the measuring drawing pass does:
    // up to a failed joint, only the nodes the drawing reached before it.
    void extendBox(BoundBox& box) const;

private:
    // A transform as the four columns of its 4x4 matrix (the last row left
    // out), laid out for vector instructions.
    struct alignas(32) Columns {
        double columns[4][4];
    };

    bool gatherAngles(int frameIndex);
    // The figure placed at placement, turned by its yaw when yawed.
    void compose(const Vector3& placement, bool yawed);

    PosePlan plan_;
    std::size_t size_ = 0;
    // The figure's placement, then every node's transform.
    std::vector<Columns> worlds_;
    // Every joint's X, Y and Z angles at the frame and the figure's yaw, and
    // their sines and cosines, taken together.
    std::vector<double> angles_;
    std::vector<double> sines_;
    std::vector<double> cosines_;
    std::size_t failedNode_ = kNoNode;
    int failure_ = 0;
};

// Right-multiplies t by a joint's rotation at one frame: its rotation channels
// applied in file order, the first listed outermost, as the drawing turns the
// joint. Returns 0, 15 when the joint has no rotation sample for the frame
// or 16 when a rotation channel has no valid axis (t unchanged in both).
int applyJointRotation(RigidTransform& t, const DataContainer& data, int frameIndex);
