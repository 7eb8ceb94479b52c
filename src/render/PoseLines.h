// PoseLines: a figure too large to draw joint by joint, drawn as lines and points from its pose.
#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <vector>

namespace kestrune {

class BVHFigure;
class BoundBox;
class FigurePose;

// A figure too large to draw joint by joint at display rate, drawn from its
// pose computed on the processor: every bone as one line of a single vertex
// array and every joint as a point, with the colours the full drawing gives
// them. The skin ellipsoids are left out; bones stand in for them when only
// the skin is shown.
class PoseLines {
public:
    // Figures with more nodes (joints and End Sites) than this are drawn as
    // lines: a frame of spheres and ellipsoids through the matrix stack then
    // keeps the event loop waiting too long.
    static constexpr std::size_t kDetailedNodeBudget = 2048;
    // Whether figure has more nodes than the budget; walks at most that many.
    static bool exceedsBudget(const BVHFigure& figure);

    // Draws the posed figure as BVHFigure::drawFigure does (the box, when
    // given, grows by every node drawn).
    void draw(const FigurePose& pose, int shadowPass, bool skeleton, bool skin, bool joints, BoundBox* box);

private:
    void drawBones(const FigurePose& pose, bool shadow, bool skeleton);
    void drawJoints(const FigurePose& pose, bool shadow);

    std::vector<GLdouble> vertices_;
};

}  // namespace kestrune
