// A joint's subtree drawn from its pose, computed on the processor.
#include "motion/BVHNode.h"

#include "motion/FigurePose.h"
#include "render/JointDrawing.h"

namespace kestrune {

int BVHNode::drawFrame(int frameIndex, int shadowPass, bool showSkeleton, bool showSkin,
                       bool showJoints, BoundBox* box, double jointRadius) const {
    if (isLeaf()) return 0;
    thread_local FigurePose pose;
    const int code = pose.evaluate(*this, frameIndex);
    JointDrawing{shadowPass, showSkeleton, showSkin, showJoints, jointRadius}.draw(pose, box);
    if (code != 0) pose.reportFailedWalk();
    return code;
}

}  // namespace kestrune
