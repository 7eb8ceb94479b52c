// blendLoopEnds(): a range of frames whose last ones cross-fade into the motion leading into its first, to loop.
#pragma once

#include <memory>

namespace kestrune {

class BVHFigure;

// How long the cross-fade at the end of a loop lasts.
constexpr double kLoopBlendSeconds = 0.2;

// How many of the count frames of a range the cross-fade takes: about
// kLoopBlendSeconds at the clip's frame time (1/30 s when that is no
// positive number), at least one and at most half the range; none for a
// range of one frame.
int loopBlendFrames(const BVHFigure& figure, int count);

// Frames first to last of figure (a range within the clip) in a figure of
// their own (copyFrames), whose last loopBlendFrames frames cross-fade, on a
// smooth step, into the frames that lead into the first one, so that the
// range plays round without a jump: the last frame takes the pose of the
// frame before the first. Each joint's rotation is blended as a quaternion
// (slerp) and written back in its own channel order; a joint with fewer than
// three rotation axes blends its angles (a root's Y angle kept). The root
// keeps its heading and its travel over the ground (its translation goes on
// as the clip has it); its tilt and its height are blended. Before the
// clip's first frame the motion is its first frames mirrored in time about
// it. The frames before the cross-fade are the clip's own. Nothing without a
// root.
std::unique_ptr<BVHFigure> blendLoopEnds(const BVHFigure& figure, int first, int last);

}  // namespace kestrune
