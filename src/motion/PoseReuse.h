// PoseReuse: one pose per figure and frame, shared by a paint's passes and its box.
#pragma once

// The pose of a figure at a frame for drawing and measuring, taken once
// however often it is asked for while a PoseReuse lives on the thread: a
// scene paints its figure in several passes (shadow, normal, mirror) and
// measures its box, all at the same frame, and poses it once for them all.
// Whoever holds a PoseReuse makes sure that no motion changes while it lives
// (the scene view holds one over each paint); without one, every request
// poses anew.
//
//     const PoseReuse onePosePerFrame;
//     const PoseReuse::Posed posed = PoseReuse::pose(figure, frame);
//     use(posed.pose, posed.code);  // before the next request on this thread

#include "motion/FigurePose.h"

namespace kestrune {

class BVHFigure;

class PoseReuse {
public:
    PoseReuse();
    ~PoseReuse();
    PoseReuse(const PoseReuse&) = delete;
    PoseReuse& operator=(const PoseReuse&) = delete;

    struct Posed {
        const FigurePose& pose;
        int code;  // what FigurePose::evaluate returned
    };
    // The figure's pose at the frame, kept until the next request on this
    // thread: poses are kept for reuse only while a PoseReuse lives.
    static Posed pose(const BVHFigure& figure, int frameIndex);
};

}  // namespace kestrune
