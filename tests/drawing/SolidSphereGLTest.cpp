/*
 * Compares the triangles SolidSphere sends with those of freeglut's glutSolidSphere, after
 * lighting and projection, by way of OpenGL feedback mode. A setup function fixes camera, light
 * and colour, then capture() runs a drawing and returns its triangles in a form that compares
 * exactly. All of this acts on the current GL context, so the view must be set up there before
 * capture(), and two lists can match only when matrices, lighting and viewport agree.
 */
#include "GLTestContext.h"
#include "drawing/SolidSphere.h"

#include <FL/Fl.H>
#include <GL/freeglut.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

// Last: its X11 macros would clash with the test framework.
#include <GL/glx.h>

namespace {
// One feedback vertex in GL_3D_COLOR: window x, y, z and the lit RGBA.
using Vertex = std::array<GLfloat, 7>;
using Triangle = std::array<Vertex, 3>;

// Starts at the smallest vertex, keeping the order around the triangle, so
// that two submissions of one triangle compare equal whatever vertex leads.
Triangle normalised(Triangle t) {
    // Vertices compare by x, then y, z and colour. Corners C, A, B become A, B, C, but A, C, B
    // stays as it is, so reversed winding still counts as a difference.
    const auto first = std::min_element(t.begin(), t.end());
    std::rotate(t.begin(), first, t.end());
    return t;
}

bool hasZeroArea(const Triangle& t) {
    auto same = [](const Vertex& a, const Vertex& b) {
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    };
    return same(t[0], t[1]) || same(t[1], t[2]) || same(t[0], t[2]);
}

// A lit, perspective, non-uniformly scaled view in the current context, as
// the figure is drawn.
void setUpLitState(double distance = 12) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 2, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0.3, -0.2, -distance);
    glRotated(35, 1, 0.5, 0.2);
    glScaled(0.8, 0.8, 1.6);
    const GLfloat position[4] = {3, 5, 4, 1};
    const GLfloat diffuse[4] = {0.9f, 0.2f, 0.2f, 1};
    const GLfloat specular[4] = {0.9f, 0.9f, 0.9f, 0};
    // OpenGL transforms the light position by the modelview matrix in force at this call, so it
    // must follow the translate, rotate and scale to keep its place relative to the sphere.
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, specular);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glColor3f(1, 0, 0);
    glNormal3f(0.3f, 0.4f, 0.5f);
}

void setUpLitView(double distance = 12) {
    GLTestContext::makeCurrent();
    setUpLitState(distance);
}

void tearDownLitView() {
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
}

// The triangles a drawing sends, in order; zero-area ones are left out.
std::vector<Triangle> capture(const std::function<void()>& draw) {
    std::vector<GLfloat> buffer(1 << 20);
    // The buffer has to be set before feedback mode starts. Each triangle takes 2 + 3 * 7 = 23
    // values; on overflow glRenderMode() returns a negative count, the check fails and the list
    // comes back empty.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    EXPECT_GT(used, 0);
    std::vector<Triangle> triangles;
    for (GLint i = 0; i < used;) {
        EXPECT_EQ(static_cast<GLint>(buffer[i]), GL_POLYGON_TOKEN);
        EXPECT_EQ(static_cast<GLint>(buffer[i + 1]), 3);
        i += 2;
        Triangle t;
        for (Vertex& v : t) {
            std::copy(&buffer[i], &buffer[i] + 7, v.begin());
            i += 7;
        }
        if (!hasZeroArea(t)) triangles.push_back(normalised(t));
    }
    return triangles;
}

struct Shape {
    GLfloat radius;
    int slices, stacks;
};

// The three shapes the scene draws: joints, skin and the light marker.
const Shape kShapes[] = {{0.5f, 16, 12}, {1.0f, 16, 12}, {5.0f, 10, 10}};
}  // namespace

TEST(SolidSphereGL, SendsTheTrianglesOfGlutSolidSphere) {
    for (const Shape& s : kShapes) {
        // Radius 5 gives distance 28, and its longest half axis is 5 * 1.6 = 8, so the sphere
        // stays clear of the near plane at 2. Clipping could add corners, and capture() reads
        // three per polygon.
        setUpLitView(8 + 4 * s.radius);
        const SolidSphere sphere(s.radius, s.slices, s.stacks);
        const auto expected = capture([&] { glutSolidSphere(s.radius, s.slices, s.stacks); });
        const auto actual = capture([&] { sphere.draw(); });
        EXPECT_EQ(actual.size(), static_cast<std::size_t>(sphere.triangleCount()));
        // The two caps take one triangle per slice, the other bands two: 16 slices and 12 stacks
        // give 2 * 16 + 10 * 32 = 352.
        EXPECT_EQ(actual.size(), static_cast<std::size_t>(s.slices * (s.stacks - 1) * 2));
        EXPECT_TRUE(actual == expected) << "radius " << s.radius;
        tearDownLitView();
    }
}

TEST(SolidSphereGL, LeavesTheStateAsGlutSolidSphereDoes) {
    setUpLitView();
    GLfloat afterGlut[4], afterSphere[4];
    glutSolidSphere(0.5, 16, 12);
    glGetFloatv(GL_CURRENT_NORMAL, afterGlut);
    // Puts back the normal the first drawing started from, so that the second cannot pass on what
    // glutSolidSphere() left.
    glNormal3f(0.3f, 0.4f, 0.5f);
    SolidSphere(0.5f, 16, 12).draw();
    glGetFloatv(GL_CURRENT_NORMAL, afterSphere);
    EXPECT_TRUE(std::equal(afterGlut, afterGlut + 3, afterSphere));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    tearDownLitView();
}

TEST(SolidSphereGL, OneShapeDrawsInTwoContexts) {
    const SolidSphere sphere(0.5f, 16, 12);
    setUpLitView();
    const GLXContext testContext = glXGetCurrentContext();
    const auto inTestContext = capture([&] { sphere.draw(); });
    ASSERT_EQ(inTestContext.size(), 16u * 11u * 2u);
    tearDownLitView();

    class OtherWindow : public Fl_Gl_Window {
    public:
        OtherWindow() : Fl_Gl_Window(0, 0, 320, 240, "second context") {
            mode(FL_RGB | FL_DOUBLE | FL_DEPTH);
        }
        void draw() override {}
    } other;
    other.show();
    Fl::check();
    other.make_current();
    ASSERT_NE(glXGetCurrentContext(), testContext);
    // Not setUpLitView(), which would make the test context current again. GL state belongs to a
    // context, so view and light are set afresh in this one.
    setUpLitState();
    EXPECT_TRUE(capture([&] { sphere.draw(); }) == inTestContext);

    setUpLitView();
    EXPECT_TRUE(capture([&] { sphere.draw(); }) == inTestContext);
    tearDownLitView();
}
