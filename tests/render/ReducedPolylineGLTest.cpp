// Reduced strips light the same pixels with far fewer vertices, and send all outside render mode.
#include "GLTestContext.h"
#include "WobblyLoop.h"
#include "render/ReducedPolyline.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace kestrune;

namespace {
constexpr int kSize = 100;

// A 100 x 100 pixel view looking down -z at the square (-1..1)^2.
void setUpView() {
    GLTestContext::makeCurrent();
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.1, 0.1, -0.1, 0.1, 0.1, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
}

std::vector<bool> litPixels(void (*drawLine)(const void*), const void* what) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    drawLine(what);
    glFinish();
    std::vector<unsigned char> rgb(3 * kSize * kSize);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::vector<bool> lit(kSize * kSize);
    for (int i = 0; i < kSize * kSize; ++i) lit[i] = rgb[3 * i] > 128;
    return lit;
}

// Pixels lit in `a` with no lit pixel of `b` within one pixel.
int unmatched(const std::vector<bool>& a, const std::vector<bool>& b) {
    int count = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (!a[y * kSize + x]) continue;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = near || (nx >= 0 && ny >= 0 && nx < kSize && ny < kSize &&
                                    b[ny * kSize + nx]);
                }
            count += !near;
        }
    return count;
}

void drawImmediate(const void* what) {
    const auto& xyz = *static_cast<const std::vector<GLdouble>*>(what);
    glBegin(GL_LINE_STRIP);
    for (std::size_t i = 0; i < xyz.size(); i += 3) glVertex3dv(&xyz[i]);
    glEnd();
}

void drawReduced(const void* what) { static_cast<const ReducedPolyline*>(what)->draw(); }
}  // namespace

// A strip with far more vertices than pixels (200 laps over one loop) is
// drawn with a few hundred vertices and lights the same pixels, give or take
// one; a strip with about one vertex per pixel is drawn whole.
TEST(ReducedPolylineGL, DrawsCrowdedStripsWithFewVerticesAndTheSamePixels) {
    setUpView();
    struct Case {
        int laps, perLap;
        bool reduced;
    } cases[] = {{200, 500, true}, {1, 200, false}};
    for (const Case& c : cases) {
        const std::vector<GLdouble> xyz = wobblyLoop(c.laps, c.perLap);
        ReducedPolyline line;
        line.assign(xyz);
        const std::vector<bool> full = litPixels(drawImmediate, &xyz);
        const std::vector<bool> reduced = litPixels(drawReduced, &line);
        const std::size_t all = xyz.size() / 3;
        if (c.reduced)
            EXPECT_LT(line.drawnVertexCount(), all / 50) << c.laps << " laps";
        else
            EXPECT_EQ(line.drawnVertexCount(), all) << c.laps << " laps";
        EXPECT_EQ(unmatched(full, reduced), 0) << c.laps << " laps";
        EXPECT_EQ(unmatched(reduced, full), 0) << c.laps << " laps";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Close to the strip, with most of it outside the view or the eye among its
// laps, the reduced strip lights the same pixels, give or take one, with
// fewer vertices than the strip has.
TEST(ReducedPolylineGL, LooksTheSameCloseUpAndWithTheEyeAmongTheLine) {
    struct Case {
        const char* name;
        GLdouble eye[3], centre[3];
        double fieldOfView;
    } cases[] = {{"close up", {0.55, 0.05, 0.1}, {0.6, 0, 0}, 20},
                 {"eye among the laps", {0.6, 0.0, 0.005}, {0.6, 1.0, 0.0}, 90}};
    const std::vector<GLdouble> xyz = wobblyLoop(200, 500);
    ReducedPolyline line;
    line.assign(xyz);
    for (const Case& c : cases) {
        setUpView();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(c.fieldOfView, 1, 0.01, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.centre[0], c.centre[1], c.centre[2], 0, 0, 1);
        const std::vector<bool> full = litPixels(drawImmediate, &xyz);
        const std::vector<bool> reduced = litPixels(drawReduced, &line);
        EXPECT_LT(line.drawnVertexCount(), line.vertexCount() / 5) << c.name;
        EXPECT_GT(std::count(full.begin(), full.end(), true), 50) << c.name;
        EXPECT_EQ(unmatched(full, reduced), 0) << c.name;
        EXPECT_EQ(unmatched(reduced, full), 0) << c.name;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Feedback and selection see every vertex; new vertices replace the old.
TEST(ReducedPolylineGL, SendsEveryVertexOutsideRenderModeAndFollowsNewVertices) {
    setUpView();
    ReducedPolyline line;
    line.assign(wobblyLoop(200, 500));
    std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    line.draw();
    EXPECT_GT(glRenderMode(GL_RENDER), 0);
    EXPECT_EQ(line.drawnVertexCount(), line.vertexCount());

    line.assign(wobblyLoop(1, 200));
    line.draw();
    EXPECT_EQ(line.drawnVertexCount(), 201u);
    // A single line, after a strip wholly outside the view.
    std::vector<GLdouble> aside = wobblyLoop(1, 200);
    for (std::size_t i = 0; i < aside.size(); i += 3) aside[i] += 50;
    line.assign(aside);
    line.draw();
    line.assign({-0.5, 0, 0, 0.5, 0.1, 0});
    line.draw();
    EXPECT_EQ(line.drawnVertexCount(), 2u);
    line.assign({});
    line.draw();
    EXPECT_EQ(line.drawnVertexCount(), 0u);
}
