// Reducing a strip for a view through its chords and cells, caching it, and drawing it.
#include "render/ReducedPolyline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrune {

namespace {
constexpr std::size_t kKeptViews = 4;
}  // namespace

void ReducedPolyline::assign(std::vector<GLdouble> xyz) {
    vertices_ = std::move(xyz);
    vertices_.resize(vertices_.size() / 3 * 3);
    colours_.clear();
    reductions_.clear();
    hierarchy_.build(vertices_);
    for (int a = 0; a < 3; ++a) {
        low_[a] = INFINITY;
        high_[a] = -INFINITY;
    }
    for (std::size_t i = 0; i < vertices_.size(); i += 3)
        for (int a = 0; a < 3; ++a) {
            low_[a] = std::min(low_[a], vertices_[i + a]);
            high_[a] = std::max(high_[a], vertices_[i + a]);
        }
}

// The hierarchy keeps its levels for the strip taken: nothing reads them
// while the strip is empty, and the next build reuses their storage.
std::vector<GLdouble> ReducedPolyline::takeVertices() {
    std::vector<GLdouble> storage = std::move(vertices_);
    vertices_.clear();
    colours_.clear();
    reductions_.clear();
    storage.clear();
    return storage;
}

// The corners of the strip's bounding box land within a tenth of a pixel of
// each other under both views.
bool ReducedPolyline::sameView(const WindowMatrix& a, const WindowMatrix& b) const {
    if (!std::equal(a.viewport, a.viewport + 4, b.viewport)) return false;
    for (int corner = 0; corner < 8; ++corner) {
        const GLdouble p[3] = {corner & 1 ? high_[0] : low_[0], corner & 2 ? high_[1] : low_[1],
                               corner & 4 ? high_[2] : low_[2]};
        double ax, ay, bx, by;
        if (!a.project(p, ax, ay) || !b.project(p, bx, by)) return false;
        if (std::hypot(ax - bx, ay - by) > kViewMovePixels) return false;
    }
    return true;
}

const ReducedPolyline::Reduction* ReducedPolyline::reductionFor(const WindowMatrix& view) const {
    for (std::size_t i = 0; i < reductions_.size(); ++i) {
        if (!sameView(reductions_[i].view, view)) continue;
        std::rotate(reductions_.begin(), reductions_.begin() + i, reductions_.begin() + i + 1);
        return &reductions_.front();
    }
    Reduction reduction{view, false, {}, {}, {}};
    if (!reduce(view, reduction)) return nullptr;
    reductions_.insert(reductions_.begin(), std::move(reduction));
    if (reductions_.size() > kKeptViews) reductions_.pop_back();
    return &reductions_.front();
}

// The hierarchy's chords for the view are cut by cells 0.3 pixel wide: each
// cell they pass through is drawn through one of its vertices
// (the first to land there), and each step from one cell to another is
// drawn once, as a line between the two cells' vertices. So a strip that
// runs over itself again and again, or crowds many vertices into a pixel, is
// drawn with about as many lines as it covers cells, none further than a
// cell's diagonal from the chords. Where the strip is not crowded it is
// drawn whole.
bool ReducedPolyline::reduce(const WindowMatrix& view, Reduction& reduction) const {
    hierarchy_.select(view, kChordPixels, selection_);
    std::vector<GLuint>& indices = reduction.indices;
    const ChordCells::Outcome outcome = tables_.chordCells.cut(vertices_.data(), selection_, view, kCellsPerPixel,
                                                           static_cast<double>(vertexCount()) / kVerticesPerPixel, indices);
    reduction.whole = outcome == ChordCells::Outcome::Whole;
    if (outcome != ChordCells::Outcome::Cut) {
        indices.clear();
        return outcome == ChordCells::Outcome::Whole;
    }
    const std::vector<GLuint>& whole = selection_.whole;
    for (std::size_t r = 0; r + 1 < whole.size(); r += 2)
        for (GLuint v = whole[r]; v < whole[r + 1]; ++v) indices.insert(indices.end(), {v, v + 1});
    compact(reduction);
    return true;
}

// The vertices the lines use are copied into an array of their own, so that
// a draw hands OpenGL only those rather than the whole strip (OpenGL copies
// every vertex between the lowest and the highest index it is given).
void ReducedPolyline::compact(Reduction& reduction) const {
    constexpr GLuint kNone = ~GLuint{0};
    std::vector<GLuint>& slot = tables_.slots;
    if (slot.size() != vertexCount()) slot.assign(vertexCount(), kNone);
    std::vector<GLuint>& used = reduction.used;
    used.clear();
    for (GLuint& index : reduction.indices) {
        if (slot[index] == kNone) {
            slot[index] = static_cast<GLuint>(used.size());
            used.push_back(index);
        }
        index = slot[index];
    }
    reduction.xyz.resize(3 * used.size());
    for (std::size_t i = 0; i < used.size(); ++i) {
        std::copy_n(&vertices_[3 * static_cast<std::size_t>(used[i])], 3, &reduction.xyz[3 * i]);
        slot[used[i]] = kNone;
    }
}

void ReducedPolyline::draw(bool coloured) const {
    drawn_ = 0;
    if (vertices_.empty()) return;
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    const Reduction* reduction = mode == GL_RENDER ? reductionFor(WindowMatrix::current()) : nullptr;
    const bool colours = coloured && colours_.size() == vertices_.size();
    if (!reduction || reduction->whole) {
        drawVertices(GL_LINE_STRIP, vertices_.data(), colours ? &colours_ : nullptr, nullptr, vertexCount());
        return;
    }
    const std::vector<GLfloat>* rgb = nullptr;
    if (colours) {
        std::vector<GLfloat>& picked = tables_.colours;
        picked.resize(3 * reduction->used.size());
        for (std::size_t i = 0; i < reduction->used.size(); ++i)
            std::copy_n(&colours_[3 * static_cast<std::size_t>(reduction->used[i])], 3, &picked[3 * i]);
        rgb = &picked;
    }
    drawVertices(GL_LINES, reduction->xyz.data(), rgb, reduction->indices.data(), reduction->indices.size());
}

// A colour array leaves the current colour undefined: it is saved around it.
// rgb is used when it holds a colour for each vertex.
void ReducedPolyline::drawVertices(GLenum mode, const GLdouble* xyz, const std::vector<GLfloat>* rgb,
                                   const GLuint* indices, std::size_t count) const {
    const bool colours = rgb && !rgb->empty();
    if (colours) {
        glPushAttrib(GL_CURRENT_BIT);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, rgb->data());
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, xyz);
    if (indices)
        glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT, indices);
    else
        glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    glDisableClientState(GL_VERTEX_ARRAY);
    if (colours) {
        glDisableClientState(GL_COLOR_ARRAY);
        glPopAttrib();
    }
    drawn_ = count;
}

}  // namespace kestrune
