#include "drawing/SolidSphere.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>

namespace {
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

SolidSphere::SolidSphere(GLfloat radius, int slices, int stacks) {
    if (slices == 0 || stacks < 2) return;
    generateVertices(radius, slices, stacks);
    const int vertexCount = static_cast<int>(vertices_.size() / 3);
    const std::vector<GLushort> strips = stripIndices(slices, stacks, vertexCount);
    const int perStrip = (slices + 1) * 2;
    for (int i = 0; i < stacks; ++i) addStripTriangles(strips.data() + i * perStrip, perStrip);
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
