// The path drawn as one strip per segment through its samples, black in shadow, nothing below four points.
#include "path/PathEdit.h"

#include "GLFeedback.h"
#include "GLTestContext.h"
#include "motion/BVHFigure.h"
#include "path/ControlPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>

using namespace kestrune;

namespace {

// Points inside the unit view volume whose phantom end points stay inside too.
std::list<ControlPoint> makePoints(int n) {
    std::list<ControlPoint> points;
    // For the longest case, 7 points, x runs from -0.5 to 0.7, so the mirrored end points 2 p[0] -
    // p[1] and 2 p[6] - p[5] lie at x = -0.7 and 0.9, still inside.
    for (int i = 0; i < n; ++i)
        points.emplace_back(ControlPoint::PathPoint, -0.5 + 0.2 * i, 0.3 * std::sin(i), 0.2 * std::cos(i), 1,
                            3 + i);
    return points;
}

class PathEditGLTest : public ::testing::Test {
protected:
    // The context must be current before the first GL call. With lighting off, a captured colour
    // is the one set by glColor, and the odd colour set here differs from both path colours, so a
    // draw that sets none shows up.
    void SetUp() override {
        GLTestContext::makeCurrent();
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glDisable(GL_LIGHTING);
        glColor3f(0.25f, 0.5f, 0.75f);
    }
    // Pops what SetUp pushed, so no state leaks into the next test, then reports any GL error the
    // test raised.
    void TearDown() override {
        glPopAttrib();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The path works on the caller's own points, so the list must outlive every draw.
    void use(std::list<ControlPoint>& points) {
        for (ControlPoint& p : points) path.addPoint(p);
    }

    // Declared before the path, which is constructed from it.
    BVHFigure figure;
    PathEdit path{figure};
};

struct StripCase {
    int points;
    int frameSpacing;
};

class PathStripTest : public PathEditGLTest, public ::testing::WithParamInterface<StripCase> {};

// Strip i of S + 1 vertices gives the S segments between its consecutive
// samples; a path drawn as one strip would add a segment at every joint.
TEST_P(PathStripTest, EachSegmentIsOneStripThroughItsSamples) {
    const StripCase c = GetParam();
    auto points = makePoints(c.points);
    use(points);
    path.frameSpacing = c.frameSpacing;

    // Starts at a value other than 0, so the 0 expected below must come from the draw.
    int result = -1;
    const auto primitives = capturePrimitives([&] { result = path.draw(false); });
    const auto segments = lineSegments(primitives);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(segments.size(), primitives.size());
    const int samples = 2 * c.frameSpacing;
    // For 4 points at spacing 10 this is 3 * 20 = 60 segments; one joined strip would give 62. It
    // is an ASSERT because the loops below index by this count.
    ASSERT_EQ(static_cast<int>(segments.size()), (c.points - 1) * samples);
    for (int i = 0; i < c.points - 1; ++i) {
        for (int j = 0; j < samples; ++j) {
            const auto& segment = segments[i * samples + j];
            // Segment j runs from sample j to sample j + 1, so neighbours within a strip share a
            // sample.
            for (int end = 0; end < 2; ++end) {
                const Vector3 p = path.curvePoint(i, static_cast<double>(j + end) / samples);
                const auto expected = projected(p.x, p.y, p.z);
                const FeedbackVertex& v = segment[end];
                for (int a = 0; a < 3; ++a)
                    EXPECT_NEAR(v.window[a], expected[a], 1e-3) << "segment " << i << " sample " << j + end;
                EXPECT_NEAR(v.colour[0], 0.0f, 1e-4);
                EXPECT_NEAR(v.colour[1], 0.0f, 1e-4);
                EXPECT_NEAR(v.colour[2], 0.9f, 1e-4);
            }
        }
    }
    // The curve starts on the first point and ends on the last.
    const ControlPoint& first = points.front();
    const ControlPoint& last = points.back();
    // At t = 0 the weights 1, 4, 1 over 6 act on 2 p[0] - p[1], p[0] and p[1], which sums to p[0];
    // the far end mirrors this.
    const auto start = projected(first.getX(), first.getY(), first.getZ());
    const auto end = projected(last.getX(), last.getY(), last.getZ());
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(segments.front()[0].window[a], start[a], 1e-3);
        EXPECT_NEAR(segments.back()[1].window[a], end[a], 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(PointCountsAndSpacings, PathStripTest,
                         ::testing::Values(StripCase{4, 1}, StripCase{4, 10}, StripCase{7, 3}),
                         [](const auto& instance) {
                             // GoogleTest accepts only unique names of letters, digits and
                             // underscores, such as 4PointsSpacing10.
                             return std::to_string(instance.param.points) + "PointsSpacing" +
                                    std::to_string(instance.param.frameSpacing);
                         });

TEST_F(PathEditGLTest, ShadowPassDrawsTheSameStripsInBlack) {
    auto points = makePoints(5);
    use(points);
    path.frameSpacing = 2;

    const auto segments = lineSegments(capturePrimitives([&] { path.draw(true); }));

    // Four segments of 2 * 2 samples each.
    ASSERT_EQ(segments.size(), 4u * 4u);
    for (const auto& segment : segments)
        for (const FeedbackVertex& v : segment)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(v.colour[c], 0.0f);
}

TEST_F(PathEditGLTest, ThreeOrFewerPointsDrawNothingAndKeepTheColour) {
    auto points = makePoints(3);
    // Adding one point per round checks the counts 1, 2 and 3, each in both passes.
    for (ControlPoint& p : points) {
        path.addPoint(p);
        for (bool shadow : {false, true}) {
            int result = -1;
            EXPECT_TRUE(capturePrimitives([&] { result = path.draw(shadow); }).empty());
            EXPECT_EQ(result, 0);
        }
    }
    // Read after all six draws; the three components are exact in binary, so they can be compared
    // for equality.
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.25f);
    EXPECT_EQ(colour[1], 0.5f);
    EXPECT_EQ(colour[2], 0.75f);
}

}  // namespace
