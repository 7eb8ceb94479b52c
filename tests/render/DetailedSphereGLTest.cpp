// Spheres lose facets only where they cannot show, at the coarsest detail within half a pixel.
#include "GLTestContext.h"
#include "render/DetailedSphere.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace kestrune;

namespace {
// Triangles the drawing sends, counted in feedback mode.
int countTriangles(const DetailedSphere& sphere) {
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    sphere.draw();
    const GLint used = glRenderMode(GL_RENDER);
    int triangles = 0;
    for (GLint i = 0; i < used; i += 2 + 2 * static_cast<GLint>(buffer[i + 1])) ++triangles;
    return triangles;
}

// A 100 x 100 pixel view in which a unit length at depth d spans 100 / d pixels.
void setUpView(double depth, double sx, double sy, double sz) {
    GLTestContext::makeCurrent();
    glViewport(0, 0, 100, 100);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 10000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -depth);
    glScaled(sx, sy, sz);
}
}  // namespace

// Spheres a few pixels across lose facets; wider ones, or ones long in any
// axis, keep all 16 x 12 (352 triangles).
TEST(DetailedSphereGL, DrawsFewerFacetsOnlyWhereTheyCannotShow) {
    struct Case {
        double depth, sx, sy, sz;
        int fewest, most;
    } cases[] = {
        {2000, 1, 1, 1, 8, 8},          // a twentieth of a pixel: the coarsest
        {50, 1, 1, 1, 20, 100},         // 2 pixels wide
        {20, 1, 1, 1, 352, 352},        // 5 pixels wide
        {500, 1, 1, 40, 352, 352},      // thin but 8 pixels long
        {5, 0.01, 0.01, 0.01, 8, 100},  // small by its scale
    };
    const DetailedSphere sphere(1.0f, 16, 12);
    for (const Case& c : cases) {
        setUpView(c.depth, c.sx, c.sy, c.sz);
        const int triangles = countTriangles(sphere);
        EXPECT_GE(triangles, c.fewest) << "depth " << c.depth;
        EXPECT_LE(triangles, c.most) << "depth " << c.depth;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each coarser detail keeps its outline within half a pixel of the finest
// one's: the gap grows with the size on screen.
TEST(DetailedSphereGL, PicksTheCoarsestDetailWithinHalfAPixel) {
    const DetailedSphere sphere(1.0f, 16, 12);
    int previous = 0;
    for (double pixels : {0.1, 0.5, 1.0, 2.0, 2.9, 3.1}) {
        const int triangles = sphere.detailFor(pixels, pixels).triangleCount();
        EXPECT_GE(triangles, previous) << pixels << " pixels";
        previous = triangles;
    }
    EXPECT_EQ(sphere.detailFor(0.1, 0.1).triangleCount(), 8);
    EXPECT_EQ(sphere.detailFor(3.1, 3.1).triangleCount(), 352);
    EXPECT_EQ(sphere.detailFor(0.5, 3.1).triangleCount(), 352);
}

// KESTRUNE_EXACT_SHAPES=1 draws all 352 triangles at any size.
TEST(DetailedSphereGL, ExactShapesDrawTheFinestDetailEverywhere) {
    const DetailedSphere sphere(1.0f, 16, 12);
    setUpView(2000, 1, 1, 1);
    setenv("KESTRUNE_EXACT_SHAPES", "1", 1);
    EXPECT_EQ(countTriangles(sphere), 352);
    setenv("KESTRUNE_EXACT_SHAPES", "0", 1);
    EXPECT_EQ(countTriangles(sphere), 8);
    unsetenv("KESTRUNE_EXACT_SHAPES");
}
