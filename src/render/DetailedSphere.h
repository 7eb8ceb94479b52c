// DetailedSphere: a solid sphere drawn with no more facets than its size on screen needs.
#pragma once

#include "render/SolidSphere.h"

#include <GL/gl.h>

#include <vector>

namespace kestrune {

// A solid sphere drawn with as few facets as its size on screen needs. The
// finest detail is the given slices x stacks; the coarser ones halve (or
// take a third of) the slices and stacks, so that their vertices are a
// subset of the finest detail's and their outline lies inside it. Each
// detail is built once. draw() reads the current matrices and viewport and
// picks the coarsest detail whose outline stays within half a pixel of the
// finest one's, in every axis of the current (possibly non-uniform) scale:
// slices by the largest radius across the z axis, stacks by the largest
// radius of all. Only spheres a few pixels across are made coarser: on
// larger ones fewer facets would change the shading visibly. With
// KESTRUNE_EXACT_SHAPES=1 in the environment every sphere is drawn with the
// finest detail, whatever its size.
class DetailedSphere {
public:
    DetailedSphere(GLfloat radius, int slices, int stacks);
    // One shape per radius and tessellation, built on first use and kept.
    static const DetailedSphere& shared(GLfloat radius, int slices, int stacks);

    void draw() const;
    // As SolidSphere::drawFlattened(), at the detail draw() would pick.
    void drawFlattened() const;
    const SolidSphere& detailFor(double acrossPixels, double overallPixels) const;
    // Whether KESTRUNE_EXACT_SHAPES=1 asks for the finest detail everywhere.
    static bool exactShapes();

    // Farthest any drawn outline may lie inside the finest one, in pixels.
    static constexpr double kTolerancePixels = 0.5;
    // Largest radius on screen, in pixels, drawn with fewer facets.
    static constexpr double kLargestCoarsePixels = 3.0;

private:
    struct Level {
        int slices, stacks;
        SolidSphere sphere;
    };
    static std::vector<int> coarserCounts(int count, int smallest);
    double slicesGap(int slices) const;
    double stacksGap(int stacks) const;

    GLfloat radius_;
    int slices_, stacks_;
    std::vector<Level> levels_;  // coarsest first
};

}  // namespace kestrune
