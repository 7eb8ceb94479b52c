// Selected chords stay within their pixels, cover every visible vertex, and match across threads.
#include "GLTestContext.h"
#include "WobblyLoop.h"
#include "render/lines/LineHierarchy.h"
#include "render/lines/WindowMatrix.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace kestrune;

namespace {
constexpr int kWidth = 200, kHeight = 150;
constexpr double kPixels = 0.1;

// A walk to and fro along x with a small jitter in every vertex, as a
// captured root's path has.
std::vector<GLdouble> jitteryWalk(int vertices) {
    std::vector<GLdouble> xyz;
    auto jitter = jitterOf(2e-4);
    for (int i = 0; i < vertices; ++i) {
        const double x = 0.8 * std::sin(i * 0.0007), z = 0.3 * std::sin(i * 0.00011);
        xyz.insert(xyz.end(), {x + jitter(), 0.05 * std::sin(i * 0.05) + jitter(), z + jitter()});
    }
    return xyz;
}

struct View {
    const char* name;
    GLdouble eye[3], centre[3];
    double fieldOfView;
    bool flatten;  // the points put on the plane y = 0.01 first, as a shadow is
};

WindowMatrix setUp(const View& view) {
    GLTestContext::makeCurrent();
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    gluPerspective(view.fieldOfView, static_cast<double>(kWidth) / kHeight, 0.01, 100);
    glMatrixMode(GL_MODELVIEW);
    gluLookAt(view.eye[0], view.eye[1], view.eye[2], view.centre[0], view.centre[1], view.centre[2], 0, 0, 1);
    if (view.flatten) {
        const GLdouble flatten[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0.01, 0, 1};
        glMultMatrixd(flatten);
    }
    return WindowMatrix::current();
}

double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
    const double t = length > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Where the vertex lands, if in front of the near plane and within the view.
bool visible(const WindowMatrix& view, const GLdouble* p) {
    const double* m = view.m;
    double clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
    for (int r = 0; r < 3; ++r)
        if (std::abs(clip[r]) > clip[3]) return false;
    return true;
}

const View kViews[] = {
    {"whole line from afar", {0, 1.5, 2.5}, {0, 0, 0}, 45, false},
    {"eye among the line", {0.6, 0.0, 0.005}, {0.6, 1.0, 0.0}, 90, false},
    {"close up, mostly outside", {0.55, 0.05, 0.1}, {0.6, 0, 0}, 20, false},
    {"flattened, from above", {0.2, 2, 1}, {0, 0, 0}, 50, true},
};
}  // namespace

// Under every view, each chord stays within the given pixels of the vertices
// it stands for, every vertex inside the view is stood for by a chord or
// drawn itself, and fewer vertices are chosen than the line has.
TEST(LineHierarchyGL, ChordsStayWithinTheirPixelsAndCoverEveryVisibleVertex) {
    struct Line {
        const char* name;
        std::vector<GLdouble> xyz;
    };
    const Line lines[] = {{"laps", wobblyLoop(200, 500)}, {"jittery walk", jitteryWalk(100000)}};
    for (const Line& line : lines) {
        LineHierarchy hierarchy;
        hierarchy.build(line.xyz);
        const std::size_t n = line.xyz.size() / 3;
        for (const View& v : kViews) {
            SCOPED_TRACE(std::string(line.name) + ", " + v.name);
            const WindowMatrix view = setUp(v);
            LineHierarchy::Selection selection;
            hierarchy.select(view, kPixels, selection);
            std::vector<bool> covered(n, false);
            double worst = 0;
            for (std::size_t run = 0; run < selection.runStarts.size(); ++run) {
                const std::size_t end = run + 1 < selection.runStarts.size() ? selection.runStarts[run + 1]
                                                                           : selection.vertices.size();
                for (std::size_t c = selection.runStarts[run]; c + 1 < end; ++c) {
                    const GLuint a = selection.vertices[c], b = selection.vertices[c + 1];
                    double ax, ay, bx, by;
                    ASSERT_LT(a, b);
                    ASSERT_TRUE(view.project(&line.xyz[3 * a], ax, ay));
                    ASSERT_TRUE(view.project(&line.xyz[3 * b], bx, by));
                    for (GLuint i = a; i <= b; ++i) {
                        double x, y;
                        ASSERT_TRUE(view.project(&line.xyz[3 * i], x, y));
                        worst = std::max(worst, distanceToSegment(x, y, ax, ay, bx, by));
                        covered[i] = true;
                    }
                }
            }
            for (std::size_t r = 0; r + 1 < selection.whole.size(); r += 2)
                for (GLuint i = selection.whole[r]; i <= selection.whole[r + 1]; ++i) covered[i] = true;
            EXPECT_LE(worst, kPixels);
            std::size_t missed = 0, inside = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const bool in = visible(view, &line.xyz[3 * i]);
                inside += in;
                missed += in && !covered[i];
            }
            EXPECT_GT(inside, 0u);
            EXPECT_EQ(missed, 0u);
            EXPECT_LT(selection.vertices.size() + selection.whole.size(), n / 2);
        }
    }
}

// The eye among the line: the ranges about the eye are drawn with every
// vertex, those far ahead as chords.
TEST(LineHierarchyGL, TakesEveryVertexOnlyNearTheEye) {
    const std::vector<GLdouble> xyz = wobblyLoop(1, 100000);
    LineHierarchy hierarchy;
    hierarchy.build(xyz);
    LineHierarchy::Selection selection;
    hierarchy.select(setUp(kViews[1]), kPixels, selection);
    ASSERT_FALSE(selection.whole.empty());
    std::size_t whole = 0;
    for (std::size_t r = 0; r + 1 < selection.whole.size(); r += 2) {
        whole += selection.whole[r + 1] - selection.whole[r];
        // The eye stands at the loop's vertex 0, where a = 0.
        for (GLuint i : {selection.whole[r], selection.whole[r + 1]})
            EXPECT_LT(std::min<std::size_t>(i, 100000 - i), 2000u) << i;
    }
    EXPECT_LT(whole, 2000u);
    EXPECT_GT(selection.vertices.size(), 0u);
}

// Shared out among threads (as the first walk of a long line is), the walk
// selects the same chords, runs and whole ranges as one walk, under every
// view.
TEST(LineHierarchyGL, SeveralThreadsSelectWhatOneSelects) {
    for (const std::vector<GLdouble>& xyz : {wobblyLoop(200, 500), jitteryWalk(100000)}) {
        for (const View& v : kViews) {
            LineHierarchy hierarchy;
            hierarchy.build(xyz);
            const WindowMatrix view = setUp(v);
            LineHierarchy::Selection one, several;
            hierarchy.select(view, kPixels, several, 8);
            hierarchy.select(view, kPixels, one, 1);
            EXPECT_GT(one.vertices.size(), 0u) << v.name;
            EXPECT_EQ(one.vertices, several.vertices) << v.name;
            EXPECT_EQ(one.runStarts, several.runStarts) << v.name;
            EXPECT_EQ(one.whole, several.whole) << v.name;
        }
    }
}
