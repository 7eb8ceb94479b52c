// The sphere's triangles and state match glutSolidSphere's, and the flattened shadow's pixels.
#include "GLTestContext.h"
#include "render/SolidSphere.h"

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

using namespace kestrune;

namespace {
// One feedback vertex in GL_3D_COLOR: window x, y, z and the lit RGBA.
using Vertex = std::array<GLfloat, 7>;
using Triangle = std::array<Vertex, 3>;

// Starts at the smallest vertex, keeping the order around the triangle, so
// that two submissions of one triangle compare equal whatever vertex leads.
Triangle normalised(Triangle t) {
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
        setUpLitView(8 + 4 * s.radius);
        const SolidSphere sphere(s.radius, s.slices, s.stacks);
        const auto expected = capture([&] { glutSolidSphere(s.radius, s.slices, s.stacks); });
        const auto actual = capture([&] { sphere.draw(); });
        EXPECT_EQ(actual.size(), static_cast<std::size_t>(sphere.triangleCount()));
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
    setUpLitState();
    EXPECT_TRUE(capture([&] { sphere.draw(); }) == inTestContext);

    setUpLitView();
    EXPECT_TRUE(capture([&] { sphere.draw(); }) == inTestContext);
    tearDownLitView();
}

namespace {
// The scene's shadow pass in the test window: a camera above the floor, the
// shape flattened onto it along a light, back faces culled, drawn white on
// black so that the pixels show what it covers.
void setUpShadowView(const GLfloat light[3], bool mirrored) {
    GLTestContext::makeCurrent();
    const Fl_Gl_Window& window = GLTestContext::window();
    glViewport(0, 0, window.w(), window.h());
    glMatrixMode(GL_PROJECTION);
    glFrustum(-0.4, 0.4, -0.3, 0.3, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glTranslated(0.1, -0.3, -9);
    glRotated(30, 1, 0, 0);
    if (mirrored) {
        glScaled(1, -1, 1);
        glFrontFace(GL_CW);
    }
    // y to 0.01, then along the light onto y = 0: (r, c) = (L.y when r == c) - L[r] P[c].
    const GLdouble flatten[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0.01, 0, 1};
    glMultMatrixd(flatten);
    GLfloat shadow[16] = {};
    const GLfloat plane[4] = {0, 1, 0, 0}, direction[4] = {light[0], light[1], light[2], 0};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) shadow[c * 4 + r] = (r == c ? light[1] : 0) - direction[r] * plane[c];
    glMultMatrixf(shadow);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
}

// The red channel, then the depth, of every pixel.
std::vector<GLfloat> drawnPixels(const std::function<void()>& draw) {
    const Fl_Gl_Window& window = GLTestContext::window();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    glFinish();
    std::vector<GLfloat> pixels(static_cast<std::size_t>(window.w()) * window.h() * 2);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, window.w(), window.h(), GL_RED, GL_FLOAT, pixels.data());
    glReadPixels(0, 0, window.w(), window.h(), GL_DEPTH_COMPONENT, GL_FLOAT,
                 pixels.data() + pixels.size() / 2);
    return pixels;
}

// Other triangles over the same plane round its depth differently, by a few
// steps of the 24-bit depth buffer.
constexpr double kDepthRounding = 4.0 / (1 << 24);

std::size_t coveredPixels(const std::vector<GLfloat>& pixels) {
    return static_cast<std::size_t>(
        std::count_if(pixels.begin(), pixels.begin() + pixels.size() / 2, [](GLfloat v) { return v > 0; }));
}
}  // namespace

// A shadow drawn from the outline alone covers the same pixels, at the same
// depth but for rounding, as one drawn from every facet, through far fewer triangles: joint
// spheres and long skins, lights from several sides, and the mirrored pass
// that turns the facing.
TEST(SolidSphereGL, FlattenedOutlineCoversTheSamePixels) {
    struct Case {
        Shape shape;
        double scale[3];
        GLfloat light[3];
        bool mirrored;
    } cases[] = {
        {{0.5f, 16, 12}, {1, 1, 1}, {-40, 100, 0}, false},
        {{0.5f, 16, 12}, {1, 1, 1}, {30, 60, 45}, false},
        {{1.0f, 16, 12}, {0.3, 0.3, 1.5}, {-40, 100, 10}, false},
        {{1.0f, 16, 12}, {0.3, 0.3, 1.5}, {20, 50, -70}, true},
        {{1.0f, 8, 6}, {0.8, 0.8, 0.8}, {-10, 100, 5}, false},
    };
    for (const Case& c : cases) {
        const SolidSphere sphere(c.shape.radius, c.shape.slices, c.shape.stacks);
        setUpShadowView(c.light, c.mirrored);
        glTranslated(0.2, 1.2, 0.1);
        glRotated(50, 0.3, 1, 0.4);
        glScaled(c.scale[0], c.scale[1], c.scale[2]);
        const auto everyFacet = drawnPixels([&] { sphere.draw(); });
        const auto outline = drawnPixels([&] { sphere.drawFlattened(); });
        EXPECT_GT(coveredPixels(everyFacet), 200u) << "light " << c.light[0];
        const std::size_t half = everyFacet.size() / 2;
        EXPECT_TRUE(std::equal(outline.begin(), outline.begin() + half, everyFacet.begin()))
            << "light " << c.light[0] << ", mirrored " << c.mirrored;
        double depthGap = 0;
        for (std::size_t i = half; i < everyFacet.size(); ++i)
            depthGap = std::max(depthGap, std::abs(static_cast<double>(outline[i]) - everyFacet[i]));
        EXPECT_LE(depthGap, kDepthRounding) << "light " << c.light[0];
        const auto sent = capture([&] { sphere.drawFlattened(); });
        EXPECT_LE(sent.size() * 2, capture([&] { sphere.draw(); }).size()) << "light " << c.light[0];
        glFrontFace(GL_CCW);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Where nothing is flattened, or nothing culled, every facet is drawn.
TEST(SolidSphereGL, FlattenedDrawOutsideAShadowDrawsEveryFacet) {
    const SolidSphere sphere(0.5f, 16, 12);
    setUpLitView();
    glEnable(GL_CULL_FACE);
    EXPECT_TRUE(capture([&] { sphere.drawFlattened(); }) == capture([&] { sphere.draw(); }));
    glDisable(GL_CULL_FACE);
    const GLfloat light[3] = {-40, 100, 0};
    setUpShadowView(light, false);
    glDisable(GL_CULL_FACE);
    EXPECT_EQ(capture([&] { sphere.drawFlattened(); }).size(), capture([&] { sphere.draw(); }).size());
    tearDownLitView();
    glDisable(GL_DEPTH_TEST);
}
