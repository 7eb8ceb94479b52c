// The figure drawn in GL: rotations in schema order, placement and turn, flags, root path and box.
#include "GLFeedback.h"
#include "GLTestContext.h"
#include "OutputCapture.h"
#include "TestTrees.h"
#include "motion/BVHFigure.h"
#include "math/BoundBox.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

using namespace kestrune;

namespace {
// Column-major 4x4 transforms, computed here without OpenGL.
struct Mat4 {
    // Starts as the identity. Element (row, col) is at col * 4 + row, so a translation sits in 12,
    // 13 and 14.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // The product applies b to a point first and this matrix second, the same order in which
    // OpenGL multiplies onto its current matrix.
    Mat4 operator*(const Mat4& b) const {
        Mat4 r;
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row) {
                double s = 0;
                for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * b.m[col * 4 + k];
                r.m[col * 4 + row] = s;
            }
        }
        return r;
    }
    // Treats p as a position, so the translation counts in full. The bottom row is not used, which
    // is right for the rotations and translations built here.
    Vector3 apply(const Vector3& p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
};

Mat4 translation(const Vector3& t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// Rotation by `degrees` about the coordinate axis `axis` (0 = X, 1 = Y, 2 = Z).
Mat4 rotation(double degrees, int axis) {
    const double c = std::cos(degrees * M_PI / 180), s = std::sin(degrees * M_PI / 180);
    // a and b are the two axes that turn, in cyclic order, and a positive angle takes a towards b.
    // For axis 1 they are Z and X, so 90 degrees about Y takes +Z to +X.
    const int a = (axis + 1) % 3, b = (axis + 2) % 3;
    Mat4 r;
    r.m[a * 4 + a] = c;
    r.m[b * 4 + b] = c;
    r.m[a * 4 + b] = s;
    r.m[b * 4 + a] = -s;
    return r;
}

Mat4 jointRotation(const DataContainer& d, int frame) {
    Mat4 r;
    // The angles are stored by axis, not by channel order, and are indexed from x, which relies on
    // x, y and z lying next to each other. A sample (20, 30, 10) with the order Z, X, Y is read as
    // 10, 20, 30.
    const double* angles = &d.rotations[frame].x;
    for (int i = 0; i < d.format.numChannels; ++i) {
        const ChannelDesc& c = d.format.channels[i];
        // Multiplying on the right makes the first listed rotation the outermost. Position
        // channels are passed over without using up an angle.
        if (c.type == ChannelType::ROTATE) r = r * rotation(angles[c.axis], c.axis);
    }
    return r;
}

// The default tolerance leaves room for the single precision in which OpenGL may hold the matrix.
// With eps = 0 the elements must match exactly.
void expectMatrix(const Mat4& expected, double eps = 1e-5) {
    double m[16];
    readModelview(m);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected.m[i], eps) << "element " << i;
}

// A root standing at (10, 0, 5) with a chest and an arm, two frames.
void loadPose(BVHFigure& f, FrameReader way) {
    f.root = std::make_unique<BVHNode>();
    BVHNode& root = *f.root;
    // This offset comes on top of the placement, so the root joint does not coincide with the
    // point where the figure is placed.
    root.offset = Vector3(0.5, 0.25, 0);
    EXPECT_EQ(root.data.setSchema({"CHANNELS", "6", "Xposition", "Yposition", "Zposition", "Zrotation",
                                   "Xrotation", "Yrotation"}),
              0);
    BVHNode* chest = addChild(root, {0, 3, 0.5}, {"CHANNELS", "3", "Zrotation", "Xrotation", "Yrotation"});
    addChild(*chest, {0, 1.5, 0}, {});
    BVHNode* arm = addChild(*chest, {1.5, 0.2, 0}, {"CHANNELS", "3", "Xrotation", "Yrotation", "Zrotation"});
    addChild(*arm, {2, 0, 0}, {});
    BVHNode* leg = addChild(root, {-0.5, -1, 0}, {"CHANNELS", "1", "Xrotation"});
    addChild(*leg, {0, -2, 0.3}, {});
    root.allocateFrames(2);
    // Each line has 13 values: six for the root, three each for chest and arm, and one for the
    // leg. End Sites have no channels and take none.
    const StrVec lines[] = {{"10", "0", "5", "10", "20", "30", "15", "-20", "40", "70", "-10", "25", "-35"},
                            {"11", "0", "5", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}};
    for (const StrVec& line : lines) {
        // readFrame moves this index along the line as it goes from joint to joint, so it has to
        // start at 0 for each frame.
        int index = 0;
        ASSERT_EQ(readFrame(way, root, line, index), 0);
    }
    // No file is read here, so the frame count and the tracks are set by hand. The placement track
    // must have its size before the root positions are copied into it.
    f.numFrames = 2;
    f.resizeTracks(2);
    for (int i = 0; i < 2; ++i) f.placementTrack[i] = root.data.positions[i];
}

void collect(const BVHNode& node, const Mat4& parent, int frame, std::vector<Vector3>& points) {
    // An End Site has no frame of its own to add; its position has already been added by its
    // parent.
    if (node.isLeaf()) return;
    // The offset is applied in the parent's frame and the joint's own rotation after it, so a
    // joint's rotation moves its children but not itself.
    const Mat4 m = parent * translation(node.offset) * jointRotation(node.data, frame);
    points.push_back(m.apply(Vector3()));
    for (const auto& child : node.children) {
        // A child joint is added here and once more as the origin of its own frame. The repetition
        // does not change a minimum or maximum, but it does count in the number of points.
        points.push_back(m.apply(child->offset));
        collect(*child, m, frame, points);
    }
}

class BVHFigureGL : public ::testing::Test {
protected:
    void SetUp() override {
        // The context has to be current before the projection is set, since GL calls need one.
        GLTestContext::makeCurrent();
        useTestProjection();
    }
    // OpenGL keeps an error until it is asked for, so one question at the end catches an error
    // from anywhere in the test.
    void TearDown() override { EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }
};
// The tests of a loaded pose, with its samples read both ways.
class BVHFigurePoseGL : public BVHFigureGL, public ::testing::WithParamInterface<FrameReader> {};
}  // namespace

INSTANTIATE_TEST_SUITE_P(FrameReaders, BVHFigurePoseGL, ::testing::ValuesIn(kFrameReaders), frameReaderTestName);

TEST_F(BVHFigureGL, PushRotationAppliesTheRotationsInSchemaOrder) {
    const StrVec schemas[] = {{"CHANNELS", "3", "Zrotation", "Xrotation", "Yrotation"},
                              {"CHANNELS", "3", "Xrotation", "Yrotation", "Zrotation"},
                              {"CHANNELS", "3", "Yrotation", "Zrotation", "Xrotation"},
                              {"CHANNELS", "4", "Xposition", "Yrotation", "Zposition", "Xrotation"}};
    for (const StrVec& schema : schemas) {
        DataContainer d;
        ASSERT_EQ(d.setSchema(schema), 0);
        d.allocate(1);
        d.rotations.push_back(Vector3(20, 30, 10));
        glLoadIdentity();
        EXPECT_EQ(d.pushRotation(0), 0);
        expectMatrix(jointRotation(d, 0));
    }
    // The first listed channel is outermost: Zrotation Xrotation Yrotation is Rz * Rx * Ry.
    glLoadIdentity();
    DataContainer zxy;
    ASSERT_EQ(zxy.setSchema(schemas[0]), 0);
    zxy.rotations.push_back(Vector3(20, 30, 10));
    zxy.pushRotation(0);
    // This expectation is spelled out without jointRotation, so a mistake in the order that helper
    // uses could not hide in both sides of the comparison.
    expectMatrix(rotation(10, 2) * rotation(20, 0) * rotation(30, 1));
}

TEST_F(BVHFigureGL, PushRotationFailuresTouchOnlyWhatWasApplied) {
    DataContainer d;
    ASSERT_EQ(d.setSchema({"CHANNELS", "3", "Zrotation", "Xrotation", "Yrotation"}), 0);
    const Mat4 start = translation({1, 2, 3});
    glLoadMatrixd(start.m);
    // There is no sample for frame 0 yet, so the call fails with 15 before it touches the matrix,
    // which must match exactly.
    EXPECT_EQ(d.pushRotation(0), 15);
    expectMatrix(start, 0);
    d.rotations.push_back(Vector3(20, 30, 10));
    // Axes run from 0 to 2, so the second channel is now invalid. The first one, Z by 10 degrees,
    // is applied before the failure is found and stays in the matrix.
    d.format.channels[1].axis = 3;
    OutputCapture out;
    EXPECT_EQ(d.pushRotation(0), 16);
    EXPECT_EQ(out.text(),
              "***** Error occured in: DataContainer::pushRotation()  *******\n"
              ">> Invalid Index into Rotation Matrix Index <<\n");
    expectMatrix(start * rotation(10, 2));
}

TEST_P(BVHFigurePoseGL, DrawFigurePlacesAndTurnsTheCallersMatrix) {
    BVHFigure f;
    loadPose(f, GetParam());
    f.offsetTrack[1] = Vector3(0, 0.5, -1);
    f.yawTrack[1].setY(30);
    const GLint depth = modelviewStackDepth();
    glLoadIdentity();
    // With the three drawing flags off nothing is drawn, and what remains to be seen is the change
    // to the caller's matrix.
    EXPECT_EQ(f.drawFigure(1, 0, false, false, false, nullptr), 0);
    // Frame 1 is placed at (11, 0, 5), and the offset (0, 0.5, -1) moves it to (11, 0.5, 4) before
    // the turn about Y. The result is left on the caller's matrix without an extra stack level.
    expectMatrix(translation({11, 0.5, 4}) * rotation(30, 1));
    glLoadIdentity();
    f.setAdjustRotation(false);
    f.setAdjustOffsets(false);
    EXPECT_EQ(f.drawFigure(1, 0, false, false, false, nullptr), 0);
    // Switching the adjustments off drops the offset and the turn, but the placement itself still
    // counts.
    expectMatrix(translation({11, 0, 5}));
    EXPECT_EQ(modelviewStackDepth(), depth);
}

TEST_P(BVHFigurePoseGL, DrawFigureUsesTheFigureFlags) {
    BVHFigure f;
    loadPose(f, GetParam());
    auto drawnAtOrigin = [&] {
        return captureFeedback([&] {
            glLoadIdentity();
            // Cancels the placement of frame 0, (10, 0, 5), and so brings the figure to the origin
            // before it is captured.
            glTranslated(-10, 0, -5);
            EXPECT_EQ(f.drawFigure(0, 0, nullptr), 0);
        });
    };
    f.setShowSkin(false);
    f.setShowJoints(false);
    const Feedback skeleton = drawnAtOrigin();
    // One line per bone: root to chest, chest to its End Site, chest to arm, arm to its End Site,
    // root to leg, and leg to its End Site.
    EXPECT_EQ(skeleton.lines.size(), 6u);
    EXPECT_TRUE(skeleton.polygons.empty());
    f.setShowSkeleton(false);
    f.setShowJoints(true);
    const Feedback joints = drawnAtOrigin();
    EXPECT_TRUE(joints.lines.empty());
    EXPECT_FALSE(joints.polygons.empty());
}

TEST_P(BVHFigurePoseGL, RootPathRunsThroughEveryDrawnRootPosition) {
    BVHFigure f;
    loadPose(f, GetParam());
    // The path is longer than the two frames of samples in the tree, so it has to come from the
    // tracks alone.
    f.numFrames = 4;
    f.resizeTracks(4);
    const Vector3 placements[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}, {-2, 1, 2}};
    for (int i = 0; i < 4; ++i) f.placementTrack[i] = placements[i];
    // Frame 2 is therefore drawn at (1, 1, 2), which shows that the path follows the adjusted
    // positions and not the bare placements.
    f.offsetTrack[2] = Vector3(0, 1, 0);
    const Feedback path = captureFeedback([&] { f.drawRootPath(); });
    ASSERT_EQ(path.lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(path.lines[i][0].p.minus(f.getRootPosition(i)).length(), 1e-4) << i;
        EXPECT_LT(path.lines[i][1].p.minus(f.getRootPosition(i + 1)).length(), 1e-4) << i;
    }
}

// What the drawing keeps of a figure's root path is never taken for a later
// figure's, not even for one made in the same place with as many changes.
TEST_P(BVHFigurePoseGL, ALaterFigureInTheSamePlaceDrawsItsOwnRootPath) {
    std::optional<BVHFigure> f;
    for (double x : {1.0, -3.0}) {
        // emplace destroys the previous figure and builds the next in the same storage, and
        // loadPose then repeats the same calls. Neither address nor number of changes tells the
        // two apart; only the placement set below does.
        f.emplace();
        loadPose(*f, GetParam());
        f->placementTrack[0] = Vector3(x, 0, 0);
        const Feedback path = captureFeedback([&] { f->drawRootPath(); });
        ASSERT_EQ(path.lines.size(), 1u);
        EXPECT_NEAR(path.lines[0][0].p.x, x, 1e-6);
    }
}

TEST_P(BVHFigurePoseGL, BoundBoxHoldsExactlyTheJointsAndEndSitesOfThePose) {
    BVHFigure f;
    loadPose(f, GetParam());
    f.offsetTrack[0] = Vector3(0.5, 0, -1);
    f.yawTrack[0].setY(30);
    for (bool adjust : {true, false}) {
        f.setAdjustRotation(adjust);
        f.setAdjustOffsets(adjust);
        // The placement point itself belongs in the box, although the root joint lies beside it by
        // the root's offset.
        std::vector<Vector3> points = {f.getRootPosition(0)};
        Mat4 placed = translation(f.getRootPosition(0));
        if (adjust) placed = placed * rotation(30, 1);
        collect(*f.root, placed, 0, points);
        // That is the placement point, three points each from root and chest, and two each from
        // arm and leg.
        ASSERT_EQ(points.size(), 11u);

        BoundBox box;
        // The box starts on a point far from the figure. If that point were kept, the maxima below
        // would come out as 100.
        box.resetTo(Vector3(100, 100, 100));
        // The box is expected in the figure's own world coordinates, so this matrix must not
        // influence it and must still be in place afterwards.
        const Mat4 caller = translation({3, 4, 5}) * rotation(50, 0);
        glLoadMatrixd(caller.m);
        Mat4 stored;
        readModelview(stored.m);  // as OpenGL holds it, in single precision
        const GLint depth = modelviewStackDepth();
        EXPECT_EQ(f.computeBoundBox(0, &box), 0);
        expectMatrix(stored, 0);
        EXPECT_EQ(modelviewStackDepth(), depth);

        Vector3 lo = points[0], hi = points[0];
        for (const Vector3& p : points) {
            lo.set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi.set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        EXPECT_NEAR(box.minX(), lo.x, 1e-4);
        EXPECT_NEAR(box.maxX(), hi.x, 1e-4);
        EXPECT_NEAR(box.minY(), lo.y, 1e-4);
        EXPECT_NEAR(box.maxY(), hi.y, 1e-4);
        EXPECT_NEAR(box.minZ(), lo.z, 1e-4);
        EXPECT_NEAR(box.maxZ(), hi.z, 1e-4);
    }
}
