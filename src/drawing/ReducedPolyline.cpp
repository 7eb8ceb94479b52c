#include "drawing/ReducedPolyline.h"

#include "drawing/KeyTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
constexpr std::size_t kKeptViews = 4;

// Packs two 32-bit values (cell coordinates or vertex indices) into one key.
std::uint64_t pack(std::int64_t a, std::int64_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
           static_cast<std::uint32_t>(b);
}

// std::floor for |x| under 2^52, without a call into the library.
std::int64_t floorOf(double x) {
    const auto truncated = static_cast<std::int64_t>(x);
    return truncated - (static_cast<double>(truncated) > x);
}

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

std::vector<GLdouble> ReducedPolyline::takeVertices() {
    std::vector<GLdouble> storage = std::move(vertices_);
    assign({});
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
    const std::vector<GLuint>& chosen = selection_.vertices;
    const std::size_t n = chosen.size();
    std::vector<std::uint64_t>& cells = tables_.cells;
    cells.resize(n);
    PixelSet& pixels = tables_.pixels;
    pixels.clear(view.viewport);
    // With this many pixels under it the strip is drawn whole; they are not
    // counted further.
    const double wholeAt = static_cast<double>(vertexCount()) / kVerticesPerPixel;
    reduction.indices.clear();
    reduction.whole = false;
    std::uint64_t lastPixel = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double x, y;
        if (!view.project(&vertices_[3 * chosen[i]], x, y) || std::abs(x) > 1e8 || std::abs(y) > 1e8)
            return false;
        cells[i] = pack(floorOf(x * kCellsPerPixel), floorOf(y * kCellsPerPixel));
        // Neighbouring vertices mostly share a pixel: only a new one is looked up.
        const std::int64_t px = floorOf(x), py = floorOf(y);
        const std::uint64_t pixel = pack(px, py);
        if ((i == 0 || pixel != lastPixel) && pixels.insert(px, py) && static_cast<double>(pixels.size()) >= wholeAt) {
            reduction.whole = true;
            return true;
        }
        lastPixel = pixel;
    }

    std::vector<GLuint>& indices = reduction.indices;
    KeyTable& cellVertex = tables_.cellVertex;
    KeyTable& steps = tables_.steps;
    cellVertex.clear();
    steps.clear();
    const std::vector<std::size_t>& starts = selection_.runStarts;
    for (std::size_t run = 0; run < starts.size(); ++run) {
        const std::size_t first = starts[run], end = run + 1 < starts.size() ? starts[run + 1] : n;
        bool inserted = false, stepped = false;
        GLuint previous = cellVertex.emplace(cells[first], chosen[first], inserted);
        for (std::size_t i = first + 1; i < end; ++i) {
            const GLuint current =
                cells[i] == cells[i - 1] ? previous : cellVertex.emplace(cells[i], chosen[i], inserted);
            stepped = stepped || current != previous;
            if (current != previous && steps.insert(pack(std::min(previous, current), std::max(previous, current))))
                indices.insert(indices.end(), {previous, current});
            previous = current;
        }
        // A run within one cell.
        if (!stepped) indices.insert(indices.end(), {chosen[first], chosen[end - 1]});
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
