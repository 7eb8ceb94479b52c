// SolidSphere: glutSolidSphere's triangles computed once and drawn as one indexed triangle list.
#pragma once

#include <GL/gl.h>

#include <vector>

namespace kestrune {

// A solid sphere with the vertices and normals of glutSolidSphere(radius,
// slices, stacks), computed once. It draws the same triangles as that call's
// strips, in the same order and with the same vertex order, as one indexed
// list; only the zero-area triangles where a cap strip folds back onto its
// pole are left out, as they cover nothing. The arrays live in client memory,
// so one shape draws in any OpenGL context.
class SolidSphere {
public:
    SolidSphere(GLfloat radius, int slices, int stacks);
    // One shape per radius and tessellation, built on first use and kept.
    static const SolidSphere& shared(GLfloat radius, int slices, int stacks);

    void draw() const;
    // The same pixels as draw() where the view flattens the shape onto a
    // plane (a planar shadow) and culls back faces, from its outline only.
    void drawFlattened() const;

    GLsizei triangleCount() const { return static_cast<GLsizei>(triangles_.size() / 3); }
    // x, y, z of each vertex in turn, and three vertex indices per triangle.
    const std::vector<GLfloat>& vertices() const { return vertices_; }
    const std::vector<GLushort>& triangles() const { return triangles_; }

private:
    void generateVertices(GLfloat radius, int slices, int stacks);
    static std::vector<GLushort> stripIndices(int slices, int stacks, int vertexCount);
    void addStripTriangles(const GLushort* strip, int length);

    void findNeighbours();
    void computePlanes();

    static constexpr GLushort kUnused = 0xffff;

    GLfloat radius_ = 0;
    std::vector<GLfloat> vertices_;
    std::vector<GLfloat> normals_;
    std::vector<GLushort> triangles_;
    std::vector<int> neighbours_;  // per triangle edge (k, k + 1)
    std::vector<double> planes_;   // a, b, c, d per triangle
    // The last flattened draw: the faces kept, and the outline fan over the
    // centre (vertex 0) and the outline's vertices.
    mutable std::vector<char> kept_;
    mutable std::vector<GLushort> newIndex_, outlineFan_;
    mutable std::vector<GLfloat> outlineVertices_;
};

}  // namespace kestrune
