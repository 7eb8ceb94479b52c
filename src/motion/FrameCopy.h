// copyFrames(): a figure of its own holding a range of another's frames, joints, samples and tracks.
#pragma once

#include <memory>

namespace kestrune {

class BVHFigure;

// A figure of its own holding frames first to last (a range within the clip)
// of figure: the same joints with their samples of those frames, the same
// four tracks and switches, so that it draws and writes those frames as
// figure does. Nothing without a root.
std::unique_ptr<BVHFigure> copyFrames(const BVHFigure& figure, int first, int last);

}  // namespace kestrune
