// findLoop(): the two frames of a clip, far enough apart, whose poses are closest: a cycle to loop.
#pragma once

#include <optional>

namespace kestrune {

class BVHFigure;

// A cycle of the clip: frames first to last play round without a jump when
// first follows last, because the pose of last + 1 is the closest one to
// first's.
struct LoopMatch {
    int first = 0;
    int last = 0;
    // Root mean square of the joints' distances between the poses of first and
    // last + 1 (root-relative, heading removed), in the clip's units.
    double poseDistance = 0;
    // How far the root moves over the ground in one cycle, in the clip's units.
    double rootTravel = 0;
};

// Among the frames from to to, the pair a < b at least minimumGap frames
// apart whose poses are closest, each pose taken as the drawing places it
// (FigurePose) relative to the root and turned so that the root faces +Z.
// Of pairs that match within half a frame's typical change of pose of the best,
// the nearest together wins, so that a clip of several cycles gives one. The
// loop is a to b - 1. Nothing when no such pair exists or the frames cannot
// be posed. Long spans are searched on a coarse grid first, then about its
// chosen pair frame by frame.
std::optional<LoopMatch> findLoop(const BVHFigure& figure, int from, int to, int minimumGap);

}  // namespace kestrune
