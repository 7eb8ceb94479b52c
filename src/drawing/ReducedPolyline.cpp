#include "drawing/ReducedPolyline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {
constexpr std::size_t kKeptViews = 4;

void multiply(const GLdouble a[16], const GLdouble b[16], GLdouble out[16]) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = sum;
        }
}

// Packs two 32-bit values (cell coordinates or vertex indices) into one key.
std::uint64_t pack(std::int64_t a, std::int64_t b) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(a)) << 32) |
           static_cast<std::uint32_t>(b);
}

// A map from 64-bit keys to vertex indices with room for a known number of
// keys, open addressing with linear probing: the reduction puts every vertex
// of a long line through a few of these, where node-based containers spend
// most of the time allocating.
class KeyTable {
public:
    explicit KeyTable(std::size_t keys) {
        std::size_t capacity = 16;
        while (capacity < 2 * keys) capacity *= 2;
        mask_ = capacity - 1;
        slots_.resize(capacity);
    }
    // The index stored under key, after storing `index` there if there was none.
    GLuint emplace(std::uint64_t key, GLuint index, bool& inserted) {
        for (std::size_t i = hash(key);; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.used && slot.key == key) {
                inserted = false;
                return slot.index;
            }
            if (!slot.used) {
                slot = {key, index, true};
                ++size_;
                inserted = true;
                return index;
            }
        }
    }
    bool insert(std::uint64_t key) {
        bool inserted = false;
        emplace(key, 0, inserted);
        return inserted;
    }
    std::size_t size() const { return size_; }

private:
    struct Slot {
        std::uint64_t key = 0;
        GLuint index = 0;
        bool used = false;
    };
    std::size_t hash(std::uint64_t key) const {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return static_cast<std::size_t>(key) & mask_;
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};
}  // namespace

void ReducedPolyline::assign(std::vector<GLdouble> xyz) {
    vertices_ = std::move(xyz);
    vertices_.resize(vertices_.size() / 3 * 3);
    colours_.clear();
    reductions_.clear();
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

bool ReducedPolyline::WindowMatrix::project(const GLdouble* p, double& x, double& y) const {
    const double cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12];
    const double cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
    const double cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    if (!(cw > 1e-9)) return false;
    x = viewport[0] + (cx / cw + 1) * 0.5 * viewport[2];
    y = viewport[1] + (cy / cw + 1) * 0.5 * viewport[3];
    return std::isfinite(x) && std::isfinite(y);
}

ReducedPolyline::WindowMatrix ReducedPolyline::currentView() {
    WindowMatrix view;
    GLdouble modelview[16], projection[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, view.viewport);
    multiply(projection, modelview, view.m);
    return view;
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
    Reduction reduction{view, {}};
    if (!reduce(view, reduction.indices)) return nullptr;
    reductions_.insert(reductions_.begin(), std::move(reduction));
    if (reductions_.size() > kKeptViews) reductions_.pop_back();
    return &reductions_.front();
}

// The window is cut into cells a third of a pixel wide; each cell the strip
// passes through is drawn through one of its vertices (the first to land
// there), and each step from one cell to another is drawn once, as a line
// between the two cells' vertices. So a strip that runs over itself again
// and again, or crowds many vertices into a pixel, is drawn with about as
// many lines as it covers cells, none further than a cell's diagonal from
// the full strip.
bool ReducedPolyline::reduce(const WindowMatrix& view, std::vector<GLuint>& indices) const {
    const std::size_t n = vertexCount();
    std::vector<std::uint64_t> cells(n);
    KeyTable pixels(n);
    std::uint64_t lastPixel = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double x, y;
        if (!view.project(&vertices_[3 * i], x, y) || std::abs(x) > 1e8 || std::abs(y) > 1e8)
            return false;
        cells[i] = pack(static_cast<std::int64_t>(std::floor(x * kCellsPerPixel)),
                        static_cast<std::int64_t>(std::floor(y * kCellsPerPixel)));
        // Neighbouring vertices mostly share a pixel: only a new one is looked up.
        const std::uint64_t pixel =
            pack(static_cast<std::int64_t>(std::floor(x)), static_cast<std::int64_t>(std::floor(y)));
        if (i == 0 || pixel != lastPixel) pixels.insert(pixel);
        lastPixel = pixel;
    }
    indices.clear();
    if (static_cast<double>(n) <= kVerticesPerPixel * static_cast<double>(pixels.size())) return true;

    KeyTable cellVertex(std::min(n, static_cast<std::size_t>(kCellsPerPixel * kCellsPerPixel) * pixels.size()));
    KeyTable steps(n);
    bool inserted = false;
    GLuint previous = cellVertex.emplace(cells[0], 0, inserted);
    for (std::size_t i = 1; i < n; ++i) {
        const GLuint current = cells[i] == cells[i - 1]
                                   ? previous
                                   : cellVertex.emplace(cells[i], static_cast<GLuint>(i), inserted);
        if (current != previous && steps.insert(pack(std::min(previous, current), std::max(previous, current))))
            indices.insert(indices.end(), {previous, current});
        previous = current;
    }
    if (indices.empty()) indices = {0, static_cast<GLuint>(n - 1)};
    return true;
}

void ReducedPolyline::draw(bool coloured) const {
    drawn_ = 0;
    if (vertices_.empty()) return;
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    const Reduction* reduction = mode == GL_RENDER ? reductionFor(currentView()) : nullptr;
    if (reduction && !reduction->indices.empty())
        drawVertices(GL_LINES, reduction->indices.data(), reduction->indices.size(), coloured);
    else
        drawVertices(GL_LINE_STRIP, nullptr, vertexCount(), coloured);
}

// A colour array leaves the current colour undefined: it is saved around it.
void ReducedPolyline::drawVertices(GLenum mode, const GLuint* indices, std::size_t count, bool coloured) const {
    const bool colours = coloured && colours_.size() == vertices_.size();
    if (colours) {
        glPushAttrib(GL_CURRENT_BIT);
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(3, GL_FLOAT, 0, colours_.data());
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, vertices_.data());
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
