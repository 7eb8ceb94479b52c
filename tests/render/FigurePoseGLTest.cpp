// The pose computed on the processor against what OpenGL draws: every joint
// and End Site of the shared captures at many frames, unedited and edited,
// in every rotation order; and the box measured through the pose against the
// box the drawing pass measures through the matrix stack.
#include "BVHFiles.h"
#include "DrawnJoints.h"
#include "PosePositions.h"
#include "ReferencePositions.h"
#include "TestTrees.h"
#include "TranslatingJoints.h"
#include "motion/FigurePose.h"
#include "motion/FramedJoints.h"
#include "math/BoundBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace kestrune;

namespace {
const char* const kCaptures[] = {"cmu_131_01", "cmu_131_02", "cmu_scaled_131_01", "figure8_walk"};

// Mesa keeps its matrices and feedback values in single precision (a unit in
// the last place is 6e-8 of a value): the drawn positions can be trusted to a
// few of those, relative to the size of the scene drawn.
constexpr double kRelativeTolerance = 1e-6;

// Every joint's rotation channels take the axes of `order`, in turn; the
// values stay with their axes.
void setRotationOrder(BVHFigure& f, const std::array<int, 3>& order) {
    for (BVHNode* joint : framedJoints(*f.root)) {
        int k = 0;
        for (ChannelDesc& c : joint->data.format.channels)
            if (c.used && c.type == ChannelType::ROTATE && k < 3) c.axis = order[k++];
    }
}

// Moves, sways and turns the figure differently at every frame, as path edits do.
void edit(BVHFigure& f) {
    for (int i = 0; i < f.numFrames; ++i) {
        f.placementTrack[i] = f.placementTrack[i].plus(Vector3(50 * std::sin(i / 70.0), 3, -40));
        f.offsetTrack[i] = Vector3(2 * std::cos(i / 9.0), 0.5, 1.5);
        f.yawTrack[i].setY(170 * std::sin(i / 150.0));
    }
}

double extent(const std::vector<Vector3>& points) {
    double size = 0;
    for (const Vector3& p : points)
        size = std::max({size, std::abs(p.x), std::abs(p.y), std::abs(p.z)});
    return size;
}

void expectPoseAsDrawn(const BVHFigure& f, int frame) {
    const std::vector<Vector3> computed = posePositions(f, frame);
    const std::vector<Vector3> drawn = drawnPositions(f, frame, computed);
    ASSERT_EQ(drawn.size(), computed.size());
    const double tolerance = kRelativeTolerance * extent(computed);
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const Vector3 d = drawn[i].minus(computed[i]);
        EXPECT_LE(std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}), tolerance) << "node " << i;
    }
}

std::vector<int> someFrames(int numFrames) {
    std::vector<int> frames;
    for (int i = 0; i < 12; ++i) frames.push_back(i * (numFrames - 1) / 11);
    return frames;
}

void expectSameBox(const BoundBox& a, const BoundBox& b, double tolerance) {
    EXPECT_NEAR(a.minX(), b.minX(), tolerance);
    EXPECT_NEAR(a.maxX(), b.maxX(), tolerance);
    EXPECT_NEAR(a.minY(), b.minY(), tolerance);
    EXPECT_NEAR(a.maxY(), b.maxY(), tolerance);
    EXPECT_NEAR(a.minZ(), b.minZ(), tolerance);
    EXPECT_NEAR(a.maxZ(), b.maxZ(), tolerance);
}

// The box the drawing pass measures through the matrix stack.
int drawnBox(const BVHFigure& f, int frame, BoundBox& box) {
    GLTestContext::makeCurrent();
    box.resetTo(f.getRootPosition(frame));
    return f.drawFigure(frame, 0, false, false, false, &box);
}

// One frame of a clip drawn, against the reference reader of its text; a
// frame the clip does not have is left out.
void expectDrawnWhereTheFilePutsThem(const std::string& text, int frame) {
    BVHFigure f;
    ASSERT_EQ(readText(f, text).code, 0);
    if (frame >= f.numFrames) return;
    SCOPED_TRACE(f.root->children.front()->name + " frame " + std::to_string(frame));
    const ReferencePositions reference(text);
    OutputCapture console;
    std::vector<Vector3> expected;
    for (const auto& p : reference.pose(static_cast<std::size_t>(frame))) expected.push_back({p[0], p[1], p[2]});
    const double tolerance = kRelativeTolerance * extent(expected);
    const std::vector<Vector3> drawn = drawnPositions(f, frame, expected);
    ASSERT_EQ(drawn.size(), expected.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_LE(drawn[i].minus(expected[i]).length(), tolerance) << i;

    const Feedback skin = captureFeedback([&] {
        glPushMatrix();
        EXPECT_EQ(f.drawFigure(frame, 0, false, true, false, nullptr), 0);
        glPopMatrix();
    });
    for (std::size_t i = 1; i < expected.size(); ++i) {
        double nearest = INFINITY;
        for (const auto& polygon : skin.polygons)
            for (const FeedbackVertex& v : polygon) nearest = std::min(nearest, v.p.minus(expected[i]).length());
        EXPECT_LE(nearest, tolerance) << "the skin reaching node " << i;
    }

    BoundBox box;
    ASSERT_EQ(drawnBox(f, frame, box), 0);
    expected.push_back(f.getRootPosition(frame));
    BoundBox around;
    around.resetTo(expected.front());
    for (const Vector3& p : expected) around.extend(p.x, p.y, p.z);
    expectSameBox(box, around, tolerance);
    EXPECT_EQ(console.text(), "");
}
}  // namespace

TEST(FigurePoseGL, EveryNodeIsWhereOpenGLDrawsItInEveryRotationOrderEditedOrNot) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    const std::array<int, 3> orders[] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const char* name : kCaptures) {
        BVHFigure f;
        ASSERT_EQ(quietly([&] { return f.readFile(sharedBvh(std::string(name) + ".bvh")); }), 0);
        for (const auto& order : orders) {
            setRotationOrder(f, order);
            for (int state = 0; state < 3; ++state) {
                SCOPED_TRACE(std::string(name) + " order " + std::to_string(order[0]) + std::to_string(order[1]) +
                             std::to_string(order[2]) + " state " + std::to_string(state));
                if (state == 1) edit(f);
                f.setAdjustOffsets(state != 2);
                f.setAdjustRotation(state != 2);
                for (int frame : someFrames(f.numFrames)) expectPoseAsDrawn(f, frame);
            }
            ASSERT_EQ(quietly([&] { return f.readFile(sharedBvh(std::string(name) + ".bvh")); }), 0);
        }
    }
}

TEST(FigurePoseGL, MeasuredBoxIsTheBoxTheDrawingMeasures) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    for (const char* name : {"cmu_131_01", "figure8_walk"}) {
        SCOPED_TRACE(name);
        BVHFigure f;
        ASSERT_EQ(quietly([&] { return f.readFile(sharedBvh(std::string(name) + ".bvh")); }), 0);
        edit(f);
        for (int frame : someFrames(f.numFrames)) {
            BoundBox drawn, measured;
            ASSERT_EQ(drawnBox(f, frame, drawn), 0);
            ASSERT_EQ(f.computeBoundBox(frame, &measured), 0);
            expectSameBox(measured, drawn, kRelativeTolerance * extent({drawn.topRightFront(), drawn.bottomLeftBack()}));
        }
    }
}

// The drawing stops at a joint without rotation values; the box holds what
// it had measured up to there, and both report the same lines.
TEST(FigurePoseGL, BoxOfAWalkStoppedAtAJointIsTheDrawingsToo) {
    for (FrameReader way : kFrameReaders) {
        SCOPED_TRACE(frameReaderName(way));
        BVHFigure f;
        f.root = std::make_unique<BVHNode>();
        EXPECT_EQ(f.root->data.setSchema({"CHANNELS", "1", "Zrotation"}), 0);
        BVHNode* j1 = addChild(*f.root, {0, 1, 0}, {"CHANNELS", "1", "Zrotation"});
        BVHNode* j2 = addChild(*j1, {1, 1, 0}, {"CHANNELS", "1", "Xrotation"});
        addChild(*j2, {0, 1, 0}, {});
        addChild(*j1, {5, 0, 2}, {});
        ASSERT_EQ(readOnlyFrame(f, way, StrVec{"30", "40", "7"}), 0);
        j2->data.rotations.clear();
        BoundBox drawn, measured;
        OutputCapture drawing;
        EXPECT_EQ(drawnBox(f, 0, drawn), 15);
        const std::string drawingText = drawing.text();
        OutputCapture measuring;
        EXPECT_EQ(f.computeBoundBox(0, &measured), 15);
        EXPECT_EQ(measuring.text(), drawingText);
        expectSameBox(measured, drawn, 1e-6);
    }
}

// Joints below the root that translate are drawn at OFFSET plus their
// samples, where a reader of the file apart from the editor puts them: the
// bones end there, each bone's skin reaches there, and the box the drawing
// pass measures holds them (and the placement it starts from). Joints
// without rotation channels, the root among them, draw without a report.
TEST(FigurePoseGL, JointsThatTranslateAreDrawnWhereTheFilePutsThem) {
    const std::string translationsOnly =
        "HIERARCHY\nROOT Root\n{\n\tOFFSET 0 1 0\n\tCHANNELS 3 Xposition Yposition Zposition\n"
        "\tJOINT Slider\n\t{\n\t\tOFFSET 0 1 0\n\t\tCHANNELS 2 Zposition Yposition\n"
        "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 1 0\n\t\t}\n\t}\n}\n"
        "MOTION\nFrames: 2\nFrame Time: 0.1\n1 2 3 4 5\n5 6 7 -8 -2\n";
    for (const std::string& text : {kTranslatingJointsClip, translationsOnly})
        for (int frame : {0, 1, 2}) expectDrawnWhereTheFilePutsThem(text, frame);
}
