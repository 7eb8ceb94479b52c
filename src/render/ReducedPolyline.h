// ReducedPolyline: a line strip drawn from a vertex array, reduced to what the view's pixels show.
#pragma once

#include "render/lines/ChordCells.h"
#include "render/lines/LineHierarchy.h"
#include "render/lines/WindowMatrix.h"

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kestrune {

// A line strip whose vertices are given once and drawn many times from a
// vertex array. Where it has far more vertices than the view has pixels
// under it (a long take seen whole, a path that runs over itself), it is
// drawn reduced: as lines between some of its own vertices, none further
// than half a pixel from the full strip, so that it looks the same with far
// fewer vertices. What to draw is worked out for a view, from chords its
// LineHierarchy picks for that view rather than from every vertex, and kept
// while the view moves no vertex by more than a tenth of a pixel; it is kept
// for each of a few views, as the shadow and the normal pass draw the strip
// under different matrices. Outside GL_RENDER mode (selection, feedback)
// every vertex is drawn; so are the parts of the strip that reach to the
// near plane.
class ReducedPolyline {
public:
    // x, y, z of each vertex in turn.
    void assign(std::vector<GLdouble> xyz);
    // The vertices' storage, emptied, to be filled and given to assign again
    // (which then allocates nothing); the strip is left empty.
    std::vector<GLdouble> takeVertices();
    // r, g, b of each vertex, used by draw(true) instead of the current
    // colour; empty (as after assign) for none.
    void setColours(std::vector<GLfloat> rgb) { colours_ = std::move(rgb); }
    bool empty() const { return vertices_.empty(); }
    std::size_t vertexCount() const { return vertices_.size() / 3; }

    void draw(bool coloured = false) const;
    // Vertices the last draw sent.
    std::size_t drawnVertexCount() const { return drawn_; }

    // The chords stay this close to the strip, and the cells (0.3 pixel
    // wide) add at most their diagonal: under half a pixel in all.
    static constexpr double kChordPixels = 0.07;
    static constexpr double kCellsPerPixel = 3.3;
    static constexpr double kViewMovePixels = 0.1;
    // Vertices per pixel under the strip above which it is reduced.
    static constexpr double kVerticesPerPixel = 16.0;

private:
    struct Reduction {
        WindowMatrix view;
        bool whole = false;           // the whole strip
        std::vector<GLuint> indices;  // else pairs of line ends in xyz,
        std::vector<GLdouble> xyz;    // the vertices they use,
        std::vector<GLuint> used;     // which are these of the strip
    };

    bool sameView(const WindowMatrix& a, const WindowMatrix& b) const;
    const Reduction* reductionFor(const WindowMatrix& view) const;
    bool reduce(const WindowMatrix& view, Reduction& reduction) const;
    void compact(Reduction& reduction) const;
    void drawVertices(GLenum mode, const GLdouble* xyz, const std::vector<GLfloat>* rgb, const GLuint* indices,
                      std::size_t count) const;

    std::vector<GLdouble> vertices_;
    std::vector<GLfloat> colours_;
    LineHierarchy hierarchy_;
    GLdouble low_[3] = {}, high_[3] = {};
    mutable std::vector<Reduction> reductions_;  // most recently used first
    // Kept from one reduction to the next, so that they are not allocated again.
    mutable LineHierarchy::Selection selection_;
    mutable struct {
        ChordCells chordCells;
        std::vector<GLuint> slots;     // for each vertex, where compact() put it
        std::vector<GLfloat> colours;  // the used vertices' colours
    } tables_;
    mutable std::size_t drawn_ = 0;
};

}  // namespace kestrune
