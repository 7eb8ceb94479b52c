// OriginalGhost: the motion as the file holds it, drawn in translucent grey beside the edit.
#pragma once

#include "math/Vector3.h"
#include "render/ReducedPolyline.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrune {

class BVHFigure;

// The motion as the file holds it, drawn beside the edit: the root's own
// translation samples as a thin grey line, and at one frame the skeleton
// placed at the root's sample without the path's yaw, in translucent grey.
// It takes the figure's pose of the frame, which a paint shares (see
// PoseReuse); the line is rebuilt only when the root's samples may have
// changed (a re-lay, a save, an undo across a save).
//
// The joints below the root are drawn with the angles the figure holds now:
// where "Keep Feet Planted" has bent the legs, the ghost's legs are bent too.
class OriginalGhost {
public:
    // Both are unlit and blended; they change only state they restore.
    void drawPath(const BVHFigure& figure);
    void drawFigure(const BVHFigure& figure, int frameIndex);
    // Where the ghost's nodes stand at a frame, in the pose's order (empty
    // where the figure cannot be posed there).
    const std::vector<Vector3>& place(const BVHFigure& figure, int frameIndex);

private:
    ReducedPolyline path_;
    std::uint64_t revision_ = 0;
    const void* samples_ = nullptr;
    std::size_t count_ = 0;
    std::vector<Vector3> places_;
    std::vector<std::size_t> parents_;
};

}  // namespace kestrune
