// JointDrawing: a pose's joints drawn as the joint tree's own drawing draws them.
#pragma once

namespace kestrune {

class BoundBox;
class FigurePose;

// The joints of a pose drawn as BVHNode::drawFrame draws its tree: in the
// pose's order, each joint's bones (to its children's origins), skin and
// sphere under the joint's transform from the pose, multiplied into the
// caller's modelview matrix; the walk stops at the joint where the pose
// failed, as the drawing does. A box, when given, grows by each drawn
// joint's origin and its children's, in the coordinates of the modelview
// matrix. The caller's matrix is left as it was found.
struct JointDrawing {
    int shadowPass;
    bool skeleton;
    bool skin;
    bool joints;
    double jointRadius;

    void draw(const FigurePose& pose, BoundBox* box) const;
};

}  // namespace kestrune
