#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <utility>
#include <vector>

// A line strip whose vertices are given once and drawn many times from a
// vertex array. Where it has far more vertices than the view has pixels
// under it (a long take seen whole, a path that runs over itself), it is
// drawn reduced: as lines between some of its own vertices, none further
// than half a pixel from the full strip, so that it looks the same with far
// fewer vertices. What to draw is worked out for a view and kept while the
// view moves no vertex by more than a tenth of a pixel; it is kept for each
// of a few views, as the shadow and the normal pass draw the strip under
// different matrices. Outside GL_RENDER mode (selection, feedback) and where
// the strip reaches behind the eye, every vertex is drawn.
class ReducedPolyline {
public:
    // x, y, z of each vertex in turn.
    void assign(std::vector<GLdouble> xyz);
    // r, g, b of each vertex, used by draw(true) instead of the current
    // colour; empty (as after assign) for none.
    void setColours(std::vector<GLfloat> rgb) { colours_ = std::move(rgb); }
    bool empty() const { return vertices_.empty(); }
    std::size_t vertexCount() const { return vertices_.size() / 3; }

    void draw(bool coloured = false) const;
    // Vertices the last draw sent.
    std::size_t drawnVertexCount() const { return drawn_; }

    static constexpr double kCellsPerPixel = 3.0;
    static constexpr double kViewMovePixels = 0.1;
    // Vertices per pixel under the strip above which it is reduced.
    static constexpr double kVerticesPerPixel = 16.0;

private:
    struct WindowMatrix {
        GLdouble m[16];   // projection x modelview
        GLint viewport[4];
        bool project(const GLdouble* p, double& x, double& y) const;
    };
    struct Reduction {
        WindowMatrix view;
        std::vector<GLuint> indices;  // pairs of line ends; empty: the whole strip
    };

    static WindowMatrix currentView();
    bool sameView(const WindowMatrix& a, const WindowMatrix& b) const;
    const Reduction* reductionFor(const WindowMatrix& view) const;
    bool reduce(const WindowMatrix& view, std::vector<GLuint>& indices) const;
    void drawVertices(GLenum mode, const GLuint* indices, std::size_t count, bool coloured) const;

    std::vector<GLdouble> vertices_;
    std::vector<GLfloat> colours_;
    GLdouble low_[3] = {}, high_[3] = {};
    mutable std::vector<Reduction> reductions_;  // most recently used first
    mutable std::size_t drawn_ = 0;
};
