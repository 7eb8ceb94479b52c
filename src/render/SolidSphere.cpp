// The sphere's vertices, strips and triangles, and its flattened draw from the outline of kept faces.
#include "render/SolidSphere.h"

#include "render/lines/WindowMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>

namespace kestrune {

namespace {
// The 3 x 3 minors of three 4-vectors, each without one column, signed
// alternately: the plane through three points, or the point three planes
// meet in.
void signedMinors(const double* r0, const double* r1, const double* r2, double out[4]) {
    for (int skip = 0; skip < 4; ++skip) {
        int c[3], n = 0;
        for (int i = 0; i < 4; ++i)
            if (i != skip) c[n++] = i;
        const double minor = r0[c[0]] * (r1[c[1]] * r2[c[2]] - r1[c[2]] * r2[c[1]]) -
                             r0[c[1]] * (r1[c[0]] * r2[c[2]] - r1[c[2]] * r2[c[0]]) +
                             r0[c[2]] * (r1[c[0]] * r2[c[1]] - r1[c[1]] * r2[c[0]]);
        out[skip] = (skip % 2 ? -1 : 1) * minor;
    }
}

// Where the current projection and modelview see from, in object
// coordinates, while back faces are culled and a ball of `radius` around the
// origin lies wholly before the eye: twice the window-space area of a
// triangle is then its plane dotted with this point, over the product of its
// corners' w (Cauchy-Binet on the clip rows x, y and w), so the sign of that
// dot tells the winding. Also whether the map flattens space (its 3 x 3
// part has no inverse). False when culling is off or the ball is not
// wholly before the eye.
bool cullingViewpoint(double radius, double eye[4], bool& flattens) {
    if (!glIsEnabled(GL_CULL_FACE)) return false;
    GLint cullMode = GL_BACK, frontFace = GL_CCW;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    if (cullMode != GL_BACK) return false;
    const WindowMatrix view = WindowMatrix::current();
    double rows[3][4];
    const int clipRows[3] = {0, 1, 3};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) rows[r][c] = view.m[c * 4 + clipRows[r]];
    const double* w = rows[2];
    if (!(w[3] - std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) * radius > 0)) return false;
    signedMinors(rows[0], rows[1], rows[2], eye);
    if (frontFace != GL_CCW)
        for (int i = 0; i < 4; ++i) eye[i] = -eye[i];
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The minor without the fourth column is the 3 x 3 part's determinant, negated.
    const double linear[3][4] = {{m[0], m[4], m[8], m[12]}, {m[1], m[5], m[9], m[13]}, {m[2], m[6], m[10], m[14]}};
    double minors[4];
    signedMinors(linear[0], linear[1], linear[2], minors);
    auto column = [&m](int c) {
        return std::sqrt(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2]);
    };
    // Single-precision matrices leave a flattened volume a few millionths.
    flattens = std::abs(minors[3]) <= 1e-4 * column(0) * column(1) * column(2);
    return true;
}

// Sines and cosines of n steps around a full circle (a half circle when half
// is set), one extra entry closing it; a negative n turns the other way. The
// angle is stepped in single precision as glutSolidSphere does.
void circleTable(std::vector<GLfloat>& sines, std::vector<GLfloat>& cosines, int n, bool half) {
    const int size = std::abs(n);
    const GLfloat angle = (half ? 1 : 2) * static_cast<GLfloat>(M_PI) / static_cast<GLfloat>(n);
    sines.assign(size + 1, 0.0f);
    cosines.assign(size + 1, 1.0f);
    for (int i = 1; i < size; ++i) {
        sines[i] = static_cast<GLfloat>(std::sin(static_cast<double>(angle * i)));
        cosines[i] = static_cast<GLfloat>(std::cos(static_cast<double>(angle * i)));
    }
    if (half) {
        sines[size] = 0.0f;
        cosines[size] = -1.0f;
    }
}

void append(std::vector<GLfloat>& v, GLfloat x, GLfloat y, GLfloat z) {
    v.push_back(x);
    v.push_back(y);
    v.push_back(z);
}
}  // namespace

const SolidSphere& SolidSphere::shared(GLfloat radius, int slices, int stacks) {
    static std::map<std::tuple<GLfloat, int, int>, SolidSphere> shapes;
    const auto key = std::make_tuple(radius, slices, stacks);
    auto found = shapes.find(key);
    if (found == shapes.end())
        found = shapes.emplace(key, SolidSphere(radius, slices, stacks)).first;
    return found->second;
}

SolidSphere::SolidSphere(GLfloat radius, int slices, int stacks) : radius_(std::abs(radius)) {
    if (slices == 0 || stacks < 2) return;
    generateVertices(radius, slices, stacks);
    const int vertexCount = static_cast<int>(vertices_.size() / 3);
    const std::vector<GLushort> strips = stripIndices(slices, stacks, vertexCount);
    const int perStrip = (slices + 1) * 2;
    for (int i = 0; i < stacks; ++i) addStripTriangles(strips.data() + i * perStrip, perStrip);
    findNeighbours();
    computePlanes();
}

// For each triangle edge (a, b) the triangle holding (b, a); the sphere is
// closed, so every edge has one.
void SolidSphere::findNeighbours() {
    std::map<std::pair<GLushort, GLushort>, int> edgeOf;
    const int count = triangleCount();
    for (int t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k)
            edgeOf[{triangles_[3 * t + k], triangles_[3 * t + (k + 1) % 3]}] = t;
    neighbours_.assign(triangles_.size(), -1);
    for (int t = 0; t < count; ++t)
        for (int k = 0; k < 3; ++k) {
            const auto found = edgeOf.find({triangles_[3 * t + (k + 1) % 3], triangles_[3 * t + k]});
            if (found != edgeOf.end()) neighbours_[3 * t + k] = found->second;
        }
}

// Each triangle's plane (the signed 3 x 3 minors of its corners with w = 1),
// of unit length as a 4-vector.
void SolidSphere::computePlanes() {
    planes_.resize(triangles_.size() / 3 * 4);
    for (std::size_t t = 0; t < triangles_.size(); t += 3) {
        double rows[3][4];
        for (int k = 0; k < 3; ++k) {
            const GLfloat* v = &vertices_[3 * triangles_[t + k]];
            rows[k][0] = v[0];
            rows[k][1] = v[1];
            rows[k][2] = v[2];
            rows[k][3] = 1;
        }
        double* plane = &planes_[t / 3 * 4];
        signedMinors(rows[0], rows[1], rows[2], plane);
        const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] +
                                        plane[2] * plane[2] + plane[3] * plane[3]);
        if (length > 0)
            for (int i = 0; i < 4; ++i) plane[i] /= length;
    }
}

// The pole at +z, then each ring of `slices` points from +z to -z, then the
// pole at -z; each normal is the unit position.
void SolidSphere::generateVertices(GLfloat radius, int slices, int stacks) {
    std::vector<GLfloat> sinAround, cosAround, sinDown, cosDown;
    circleTable(sinAround, cosAround, -slices, false);
    circleTable(sinDown, cosDown, stacks, true);
    append(vertices_, 0.0f, 0.0f, radius);
    append(normals_, 0.0f, 0.0f, 1.0f);
    for (int i = 1; i < stacks; ++i) {
        for (int j = 0; j < slices; ++j) {
            const GLfloat x = cosAround[j] * sinDown[i];
            const GLfloat y = sinAround[j] * sinDown[i];
            const GLfloat z = cosDown[i];
            append(vertices_, x * radius, y * radius, z * radius);
            append(normals_, x, y, z);
        }
    }
    append(vertices_, 0.0f, 0.0f, -radius);
    append(normals_, 0.0f, 0.0f, -1.0f);
}

// One triangle strip per stack: the caps pair each ring point with a pole,
// the middle stacks pair two rings; each strip closes on its first pair.
std::vector<GLushort> SolidSphere::stripIndices(int slices, int stacks, int vertexCount) {
    std::vector<GLushort> indices;
    auto pair = [&indices](int a, int b) {
        indices.push_back(static_cast<GLushort>(a));
        indices.push_back(static_cast<GLushort>(b));
    };
    for (int j = 0; j < slices; ++j) pair(j + 1, 0);
    pair(1, 0);
    for (int i = 0; i < stacks - 2; ++i) {
        const int ring = 1 + i * slices;
        for (int j = 0; j < slices; ++j) pair(ring + j + slices, ring + j);
        pair(ring + slices, ring);
    }
    const int poleBelow = vertexCount - 1;
    const int lastRing = 1 + (stacks - 2) * slices;
    for (int j = 0; j < slices; ++j) pair(poleBelow, lastRing + j);
    pair(poleBelow, lastRing);
    return indices;
}

// Triangle k of a strip is (k, k+1, k+2), the first two swapped for odd k so
// that all keep the strip's facing.
void SolidSphere::addStripTriangles(const GLushort* strip, int length) {
    for (int k = 0; k + 2 < length; ++k) {
        GLushort a = strip[k], b = strip[k + 1];
        const GLushort c = strip[k + 2];
        if (k % 2 == 1) std::swap(a, b);
        if (a == b || b == c || a == c) continue;
        triangles_.insert(triangles_.end(), {a, b, c});
    }
}

void SolidSphere::draw() const {
    if (triangles_.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices_.data());
    glNormalPointer(GL_FLOAT, 0, normals_.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(triangles_.size()), GL_UNSIGNED_SHORT,
                   triangles_.data());
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
}

// Flattened onto a plane and culled, a convex solid covers the polygon of its
// outline, which its kept faces tile once: a fan from its centre over the
// edges between kept and culled faces, each in its kept face's winding,
// covers the same pixel centres. Falls back to draw() unless the view
// flattens and culls.
void SolidSphere::drawFlattened() const {
    double eye[4];
    bool flattens = false;
    if (triangles_.empty() || !cullingViewpoint(radius_, eye, flattens) || !flattens) {
        draw();
        return;
    }
    const std::size_t count = triangles_.size() / 3;
    kept_.resize(count);
    for (std::size_t t = 0; t < count; ++t) {
        const double* plane = &planes_[4 * t];
        kept_[t] = plane[0] * eye[0] + plane[1] * eye[1] + plane[2] * eye[2] + plane[3] * eye[3] > 0;
    }
    outlineVertices_.assign({0.0f, 0.0f, 0.0f});
    outlineFan_.clear();
    newIndex_.assign(vertices_.size() / 3, kUnused);
    auto index = [this](GLushort vertex) {
        if (newIndex_[vertex] == kUnused) {
            newIndex_[vertex] = static_cast<GLushort>(outlineVertices_.size() / 3);
            outlineVertices_.insert(outlineVertices_.end(), &vertices_[3 * vertex], &vertices_[3 * vertex] + 3);
        }
        return newIndex_[vertex];
    };
    for (std::size_t t = 0; t < count; ++t) {
        if (!kept_[t]) continue;
        for (int k = 0; k < 3; ++k) {
            const int across = neighbours_[3 * t + k];
            if (across >= 0 && kept_[across]) continue;
            outlineFan_.insert(outlineFan_.end(), {0, index(triangles_[3 * t + k]),
                                                   index(triangles_[3 * t + (k + 1) % 3])});
        }
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, outlineVertices_.data());
    if (!outlineFan_.empty())
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(outlineFan_.size()), GL_UNSIGNED_SHORT,
                       outlineFan_.data());
    glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace kestrune
