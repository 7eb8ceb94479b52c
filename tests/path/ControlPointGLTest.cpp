// The control point's cube faces and normals, colours by kind and pass, pick names and matrix kept.
#include "path/ControlPoint.h"

#include "GLFeedback.h"
#include "GLTestContext.h"

#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cmath>
#include <map>
#include <set>

using namespace kestrune;

namespace {

using Colour = std::array<float, 4>;

// Far below the 0.25 that separates the closest two light strengths, so a lit colour can match
// only one normal.
constexpr float kTolerance = 1e-4f;

void expectColour(const FeedbackVertex& v, Colour expected) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(v.colour[c], expected[c], kTolerance) << "channel " << c;
}

// Each test changes GL state inside one attribute group, restored on tear-down.
class ControlPointGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The context has to be current before any other GL call, the attribute push included.
        GLTestContext::makeCurrent();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        // With lighting off, a captured vertex carries the plain current colour. Culling is off so
        // that faces turned away reach the feedback buffer too.
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
    }
    void TearDown() override {
        glPopAttrib();
        // GL keeps an error flag until it is read, so this also catches errors raised earlier in
        // the test body.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

// Six directional lights, one per axis direction, each lighting a single
// colour channel with a distinct strength: a lit face's colour names its normal.
std::map<std::array<int, 3>, Colour> lightOneChannelPerAxisDirection() {
    const GLfloat black[4] = {0, 0, 0, 1};
    const GLfloat white[4] = {1, 1, 1, 1};
    glEnable(GL_LIGHTING);
    // Otherwise the colour set while drawing could replace the white diffuse material below, and
    // the result would no longer show the light alone.
    glDisable(GL_COLOR_MATERIAL);
    // The scene's default ambient light is not black and would add a little to every channel, so
    // no colour would match the table.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    std::map<std::array<int, 3>, Colour> colourOfNormal;
    int light = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (int sign : {+1, -1}) {
            std::array<int, 3> normal{0, 0, 0};
            normal[axis] = sign;
            // A fourth component of 0 makes the light directional. GL transforms the position by
            // the modelview matrix current at this call, so the caller must set its turn first.
            const GLfloat position[4] = {GLfloat(normal[0]), GLfloat(normal[1]), GLfloat(normal[2]), 0};
            GLfloat diffuse[4] = {0, 0, 0, 1};
            // A face towards +X comes out red 0.5 and one towards -X red 0.25; Y uses green and Z
            // blue in the same way.
            diffuse[axis] = sign > 0 ? 0.5f : 0.25f;
            // Six lights fit, as GL guarantees at least eight.
            const GLenum id = GL_LIGHT0 + light++;
            glEnable(id);
            glLightfv(id, GL_POSITION, position);
            glLightfv(id, GL_AMBIENT, black);
            glLightfv(id, GL_DIFFUSE, diffuse);
            glLightfv(id, GL_SPECULAR, black);
            // An axis normal meets its own light head on, at full strength. The four lights at
            // right angles and the opposite one add nothing, so the light's diffuse colour is the
            // face's colour.
            colourOfNormal[normal] = {diffuse[0], diffuse[1], diffuse[2], 1.0f};
        }
    }
    return colourOfNormal;
}

TEST_F(ControlPointGLTest, CubeEmitsSixFacesWithTheirNormalsAndCorners) {
    // Turned so that no face is seen edge-on; the lights are placed under the
    // same turn, so lit colours depend on the object-space normals alone.
    glRotated(30, 1, 0, 0);
    glRotated(40, 0, 1, 0);
    // Must follow the two rotations, so that lights and cube share one turn.
    const auto colourOfNormal = lightOneChannelPerAxisDirection();
    // Centre (0.1, -0.2, 0.05) and edge 0.6, so the corners lie 0.3 from the centre along each
    // axis. The offset centre shows up a cube drawn around the origin.
    const ControlPoint cube(ControlPoint::PathPoint, 0.1, -0.2, 0.05, 0.6, 5);

    const auto primitives = capturePrimitives([&] { cube.draw(false); });

    // Each face: its four corners (signs times half the edge), in emission order.
    const std::map<std::array<int, 3>, std::vector<std::array<int, 3>>> faces = {
        {{0, 0, 1}, {{+1, +1, +1}, {-1, +1, +1}, {-1, -1, +1}, {+1, -1, +1}}},
        {{0, 0, -1}, {{+1, +1, -1}, {-1, +1, -1}, {-1, -1, -1}, {+1, -1, -1}}},
        {{0, 1, 0}, {{+1, +1, +1}, {-1, +1, +1}, {-1, +1, -1}, {+1, +1, -1}}},
        {{0, -1, 0}, {{+1, -1, +1}, {-1, -1, +1}, {-1, -1, -1}, {+1, -1, -1}}},
        {{1, 0, 0}, {{+1, +1, +1}, {+1, -1, +1}, {+1, -1, -1}, {+1, +1, -1}}},
        {{-1, 0, 0}, {{-1, +1, +1}, {-1, -1, +1}, {-1, -1, -1}, {-1, +1, -1}}},
    };
    // The driver may split quads into triangles; gather each face's distinct
    // vertices by the colour its normal lit it with.
    std::map<std::array<int, 3>, std::vector<std::array<double, 3>>> seen;
    for (const FeedbackPrimitive& p : primitives) {
        ASSERT_EQ(p.token, GL_POLYGON_TOKEN);
        for (const FeedbackVertex& v : p.vertices) {
            // No axis normal has a 9, so this marks a vertex whose colour matched nothing.
            std::array<int, 3> normal{9, 9, 9};
            for (const auto& [n, colour] : colourOfNormal) {
                bool same = true;
                for (int c = 0; c < 4; ++c) same = same && std::fabs(v.colour[c] - colour[c]) < kTolerance;
                if (same) normal = n;
            }
            ASSERT_NE(normal[0], 9) << "a vertex lit by no single axis normal";
            auto& list = seen[normal];
            bool known = false;
            // A quad split into two triangles reports the corners on its diagonal twice; matching
            // window positions collapse them. Depth spans only 0 to 1 and so gets a finer limit
            // than the pixel coordinates.
            for (const auto& w : list)
                known = known || (std::fabs(w[0] - v.window[0]) < 1e-3 && std::fabs(w[1] - v.window[1]) < 1e-3 &&
                                  std::fabs(w[2] - v.window[2]) < 1e-6);
            if (!known) list.push_back(v.window);
        }
    }
    int vertices = 0;
    for (const auto& [normal, corners] : faces) {
        // Indexing the map adds an empty list for a face that was never drawn, and the size check
        // then reports it.
        const auto& got = seen[normal];
        ASSERT_EQ(got.size(), 4u);
        vertices += static_cast<int>(got.size());
        for (const auto& sign : corners) {
            // The signs +1, -1, +1 give the corner (0.4, -0.5, 0.35). It is projected through the
            // matrices still in force from the drawing, so both sides are in window coordinates.
            const auto expected = projected(0.1 + sign[0] * 0.3, -0.2 + sign[1] * 0.3, 0.05 + sign[2] * 0.3);
            bool found = false;
            for (const auto& w : got)
                found = found || (std::fabs(w[0] - expected[0]) < 1e-2 && std::fabs(w[1] - expected[1]) < 1e-2 &&
                                  std::fabs(w[2] - expected[2]) < 1e-5);
            EXPECT_TRUE(found) << "corner " << sign[0] << sign[1] << sign[2] << " of face " << normal[0]
                               << normal[1] << normal[2];
        }
    }
    // Corners are counted once per face, 6 * 4, since every cube corner belongs to three faces
    // with different normals.
    EXPECT_EQ(vertices, 24);
}

// When drawsAnything is false the test returns before reading colour, so that field may stay
// empty.
struct ColourCase {
    const char* name;
    int kind;
    bool selected;
    bool shadow;
    bool drawsAnything;
    Colour colour;
};

class ControlPointColourTest : public ControlPointGLTest,
                               public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ControlPointColourTest, DrawsInTheColourOfItsKindSelectionAndPass) {
    const ColourCase c = GetParam();
    glMatrixMode(GL_PROJECTION);
    // The box is wide enough to hold the sphere of radius 5 around (2, 3, -1) whole. Clipping
    // would cut off the farthest vertices and add new ones at the border.
    glOrtho(-20, 20, -20, 20, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    ControlPoint point(c.kind, 2, 3, -1, 4, 7);
    if (c.selected) point.toggleSelected();

    const auto primitives = capturePrimitives([&] { point.draw(c.shadow); });

    if (!c.drawsAnything) {
        EXPECT_TRUE(primitives.empty());
        return;
    }
    ASSERT_FALSE(primitives.empty());
    double farthest = 0;
    for (const FeedbackPrimitive& p : primitives) {
        for (const FeedbackVertex& v : p.vertices) {
            expectColour(v, c.colour);
            // Window positions are taken back to object space with the matrices as they stand
            // after drawing. That works only because draw() leaves the modelview as it found it,
            // which the last test checks.
            double model[16], projection[16], o[3];
            GLint viewport[4];
            glGetDoublev(GL_MODELVIEW_MATRIX, model);
            glGetDoublev(GL_PROJECTION_MATRIX, projection);
            glGetIntegerv(GL_VIEWPORT, viewport);
            gluUnProject(v.window[0], v.window[1], v.window[2], model, projection, viewport, &o[0], &o[1], &o[2]);
            // Distance from the point's centre (2, 3, -1), hence the + 1 on z.
            farthest = std::max(farthest, std::hypot(o[0] - 2, o[1] - 3, o[2] + 1));
        }
    }
    // The sphere has radius 5 whatever the size; the cube's corners lie at
    // half the edge from the centre along each axis.
    const double expected = c.kind == ControlPoint::LightPoint ? 5.0 : 2.0 * std::sqrt(3.0);
    // Both kinds get size 4. The cube's corners are then 2 * sqrt(3), about 3.46, from the centre,
    // while the light stays at 5.
    EXPECT_NEAR(farthest, expected, 0.02);
}

// Selection changes the colour in the normal pass but not in the shadow pass, where cubes are
// black either way and the light draws nothing. The name generator needs plain letters and digits,
// so case names have no spaces.
INSTANTIATE_TEST_SUITE_P(
    KindsSelectionsAndPasses, ControlPointColourTest,
    ::testing::Values(ColourCase{"Cube", ControlPoint::PathPoint, false, false, true, {1.0f, 0.1f, 1.0f, 1.0f}},
                      ColourCase{"SelectedCube", ControlPoint::PathPoint, true, false, true, {0.0f, 1.0f, 1.0f, 1.0f}},
                      ColourCase{"CubeShadow", ControlPoint::PathPoint, false, true, true, {0.0f, 0.0f, 0.0f, 1.0f}},
                      ColourCase{"SelectedCubeShadow", ControlPoint::PathPoint, true, true, true, {0.0f, 0.0f, 0.0f, 1.0f}},
                      ColourCase{"Light", ControlPoint::LightPoint, false, false, true, {1.0f, 1.0f, 0.0f, 1.0f}},
                      ColourCase{"SelectedLight", ControlPoint::LightPoint, true, false, true, {1.0f, 0.0f, 0.0f, 1.0f}},
                      ColourCase{"LightShadow", ControlPoint::LightPoint, false, true, false, {}}),
    [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(ControlPointGLTest, PickNamesAreLoadedForCubesInEveryPassAndForTheLightOutsideTheShadow) {
    glMatrixMode(GL_PROJECTION);
    // Selection mode records only what falls inside the view volume, so the box must take in all
    // three points.
    glOrtho(-20, 20, -20, 20, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    const ControlPoint light(ControlPoint::LightPoint, -10, 10, 0, 2, 1);
    const ControlPoint first(ControlPoint::PathPoint, 4, 1, 4, 2, 7);
    const ControlPoint second(ControlPoint::PathPoint, 4, 5, -4, 2, 9);
    for (bool shadow : {false, true}) {
        // Names come back as a multiset, so a name recorded twice fails as surely as a missing
        // one.
        const auto names = selectionNames([&] {
            light.draw(shadow);
            first.draw(shadow);
            second.draw(shadow);
        });
        const std::multiset<GLuint> expected =
            shadow ? std::multiset<GLuint>{7, 9} : std::multiset<GLuint>{1, 7, 9};
        EXPECT_EQ(names, expected) << "shadow " << shadow;
    }
}

TEST_F(ControlPointGLTest, DrawingLeavesTheMatrixAsItFoundIt) {
    // Starts from a matrix other than the identity, so code that reset the matrix instead of
    // restoring it would be noticed.
    glTranslated(1, 2, 3);
    double before[16], after[16];
    readModelview(before);
    ControlPoint(ControlPoint::LightPoint, 5, 5, 5, 1, 1).draw(false);
    ControlPoint(ControlPoint::PathPoint, 5, 5, 5, 1, 2).draw(true);
    readModelview(after);
    // Exact equality, because a matrix undone by an opposite translation could differ by rounding.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]);
}

}  // namespace
