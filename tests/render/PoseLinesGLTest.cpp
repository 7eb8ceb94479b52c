// A figure beyond the joint budget drawn from its pose: one line per bone
// between the positions the pose computes, one point per joint, in the
// colours of the full drawing, and the box the full drawing measures.
#include "GLFeedback.h"
#include "GLTestContext.h"
#include "TestTrees.h"
#include "motion/BVHFigure.h"
#include "motion/FigurePose.h"
#include "render/PoseLines.h"
#include "math/BoundBox.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <memory>

using namespace kestrune;

namespace {
// A root with `joints` turned joints fanned around it, each with an End Site
// (2 * joints + 1 nodes), at one frame. Fits the test projection's cube.
void fan(BVHFigure& f, int joints, FrameReader way) {
    f.root = std::make_unique<BVHNode>();
    EXPECT_EQ(f.root->data.setSchema({"CHANNELS", "6", "Xposition", "Yposition", "Zposition",
                                      "Zrotation", "Xrotation", "Yrotation"}),
              0);
    // The root's six samples come first, in the order of its channels: position 0.5, -1, 0.25,
    // then turns of 0, 10 and 0 degrees. Each joint adds three more below and an End Site adds
    // none, so 1100 joints make a line of 6 + 3300 values.
    StrVec line = {"0.5", "-1", "0.25", "0", "10", "0"};
    for (int j = 0; j < joints; ++j) {
        // The joints stand on a circle of radius 1, one unit above the root: with 1100 of them,
        // joint 275 has a = pi / 2 and the offset (0, 1, 1).
        const double a = 2 * M_PI * j / joints;
        BVHNode* joint = addChild(*f.root, {std::cos(a), 1, std::sin(a)},
                                  {"CHANNELS", "3", "Zrotation", "Xrotation", "Yrotation"});
        addChild(*joint, {0, 1, 0}, {});
        for (const char* angle : {"30", "-20", "45"}) line.push_back(angle);
    }
    ASSERT_EQ(readOnlyFrame(f, way, line), 0);
    // Places the figure where its own root sample lies. This has to follow the read, which fills
    // the positions.
    f.placementTrack[0] = f.root->data.positions[0];
}

// Builds one figure per reader on first use and hands the same one to later tests, with the root
// as the mark that it is built; a test that changed it would change it for the others. 1100 joints
// give 2201 nodes, 153 above the 2048 that the budget allows.
BVHFigure& bigFigure(FrameReader way) {
    static BVHFigure figures[std::size(kFrameReaders)];
    BVHFigure& f = figures[static_cast<std::size_t>(way)];
    if (!f.root) fan(f, 1100, way);
    return f;
}

// Every test with the samples read both ways.
class PoseLinesGL : public ::testing::TestWithParam<FrameReader> {
protected:
    void SetUp() override {
        GLTestContext::makeCurrent();
        useTestProjection();
        // Lighting starts switched on, so the plain colours the tests expect show that the lines
        // are drawn unlit, and a test can check that it is on again afterwards.
        glEnable(GL_LIGHTING);
    }
};

void expectColour(const FeedbackVertex& v, const std::array<float, 3>& rgb) {
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(v.colour[c], rgb[c], 1e-3);
}

void expectAt(const FeedbackVertex& v, const Vector3& p) {
    EXPECT_NEAR(v.p.x, p.x, 1e-4);
    EXPECT_NEAR(v.p.y, p.y, 1e-4);
    EXPECT_NEAR(v.p.z, p.z, 1e-4);
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(FrameReaders, PoseLinesGL, ::testing::ValuesIn(kFrameReaders), frameReaderTestName);

TEST(PoseLines, TheBudgetCountsEveryNode) {
    // 2048 nodes are still within the budget and 2049 are not. The inner loop starts at 1 because
    // the root counts as a node.
    for (const int nodes : {1, 2048, 2049, 30000}) {
        BVHFigure f;
        f.root = std::make_unique<BVHNode>();
        for (int i = 1; i < nodes; ++i) addChild(*f.root, {0, 1, 0}, {});
        EXPECT_EQ(PoseLines::exceedsBudget(f), nodes > 2048) << nodes << " nodes";
    }
    EXPECT_FALSE(PoseLines::exceedsBudget(BVHFigure()));
}

TEST_P(PoseLinesGL, BonesAreLinesBetweenThePosePositionsJointsArePoints) {
    const BVHFigure& f = bigFigure(GetParam());
    FigurePose pose;
    ASSERT_EQ(pose.evaluate(f, 0), 0);
    int code = -1;
    const std::vector<FeedbackPrimitive> drawn =
        capturePrimitives([&] { code = f.drawFigure(0, 0, true, true, true, nullptr); });
    EXPECT_EQ(code, 0);
    // 2200 bones, and 1101 points for the root and its 1100 joints, as End Sites get none.
    // Skeleton and skin are both on, yet each bone is one line.
    ASSERT_EQ(drawn.size(), (pose.size() - 1) + 1101);
    for (std::size_t i = 1; i < pose.size(); ++i) {
        const FeedbackPrimitive& line = drawn[i - 1];
        ASSERT_EQ(line.token, GL_LINE_TOKEN) << i;
        expectAt(line.vertices[0], pose.position(pose.parent(i)));
        expectAt(line.vertices[1], pose.position(i));
        expectColour(line.vertices[0], {0.85f, 0.85f, 0.95f});
    }
    std::size_t point = pose.size() - 1;
    for (std::size_t i = 0; i < pose.size(); ++i) {
        if (pose.node(i).isLeaf()) continue;
        ASSERT_EQ(drawn[point].token, GL_POINT_TOKEN) << i;
        expectAt(drawn[point].vertices[0], pose.position(i));
        expectColour(drawn[point++].vertices[0], {1, 0, 0});
    }
    GLboolean lighting = GL_FALSE;
    glGetBooleanv(GL_LIGHTING, &lighting);
    EXPECT_TRUE(lighting);
}

TEST_P(PoseLinesGL, TheSwitchesPickWhatIsDrawn) {
    struct Case {
        bool skeleton, skin, joints;
        std::size_t lines, points;
        std::array<float, 3> lineColour;
    };
    // The skin alone draws the same 2200 lines in its own colour. Cases without lines leave the
    // colour empty, as it is compared on lines only.
    const Case cases[] = {{true, false, false, 2200, 0, {0.85f, 0.85f, 0.95f}},
                          {false, true, false, 2200, 0, {0.9f, 0.9f, 0.1f}},
                          {false, false, true, 0, 1101, {}},
                          {false, false, false, 0, 0, {}}};
    for (const Case& c : cases) {
        std::size_t lines = 0, points = 0, polygons = 0;
        for (const FeedbackPrimitive& p : capturePrimitives(
                 [&] { bigFigure(GetParam()).drawFigure(0, 0, c.skeleton, c.skin, c.joints, nullptr); })) {
            lines += p.token == GL_LINE_TOKEN;
            points += p.token == GL_POINT_TOKEN;
            polygons += p.token == GL_POLYGON_TOKEN;
            if (p.token == GL_LINE_TOKEN) expectColour(p.vertices[0], c.lineColour);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(polygons, 0u);
    }
}

TEST_P(PoseLinesGL, TheShadowIsBlackAndTheBoxIsTheFiguresBox) {
    BoundBox drawnBox, box;
    bigFigure(GetParam()).computeBoundBox(0, &box);
    drawnBox.resetTo(bigFigure(GetParam()).getRootPosition(0));
    for (const FeedbackPrimitive& p :
         capturePrimitives([&] { bigFigure(GetParam()).drawFigure(0, 1, true, true, true, &drawnBox); }))
        expectColour(p.vertices[0], {0, 0, 0});
    EXPECT_DOUBLE_EQ(drawnBox.minX(), box.minX());
    EXPECT_DOUBLE_EQ(drawnBox.maxY(), box.maxY());
    EXPECT_DOUBLE_EQ(drawnBox.maxZ(), box.maxZ());
    // The root lies at y = -1, so a box left at its start would fail here even if both boxes
    // agreed.
    EXPECT_GT(box.maxY(), 0.5);
}
