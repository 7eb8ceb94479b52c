// The figure's empty state, clearing, track sizing, root position, path frames and heading.
#include "OutputCapture.h"
#include "motion/BVHFigure.h"
#include "math/BoundBox.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kestrune;

namespace {
// A loaded-looking figure: a root with translation and rotation samples.
void load(BVHFigure& f, int frames) {
    f.root = std::make_unique<BVHNode>();
    ASSERT_EQ(f.root->data.setSchema({"CHANNELS", "4", "Xposition", "Yposition", "Zposition", "Yrotation"}), 0);
    // Has to come before the samples are read, since allocating empties the lists that setData
    // appends to.
    f.root->data.allocate(frames);
    for (int i = 0; i < frames; ++i) {
        int index = 0;
        // Frame i gets the position (i, 2, 3) and no rotation. The index starts again at 0 because
        // each frame has its own token list.
        ASSERT_EQ(f.root->data.setData(StrVec{std::to_string(i), "2", "3", "0"}, index), 0);
    }
    f.numFrames = frames;
    f.frameTime = 0.0333333;
    f.fileName = "walk.bvh";
    // The per-frame tracks are separate from the root's samples and need their own sizing before a
    // test may index them.
    f.resizeTracks(frames);
}

// A unit vector in the ground plane, with 0 degrees along +Z and 90 along +X, the same convention
// that headingAngle measures by.
Vector3 direction(double degrees) {
    const double r = degrees * M_PI / 180.0;
    return {std::sin(r), 0.0, std::cos(r)};
}
}  // namespace

TEST(BVHFigure, NewFigureIsEmptyAndDrawsNothing) {
    BVHFigure f;
    EXPECT_TRUE(f.showSkeleton && f.showSkin && f.showJoints && f.adjustOffsets && f.adjustRotation);
    EXPECT_EQ(f.numFrames, 0);
    EXPECT_EQ(f.frameTime, 0.0);
    BoundBox box;
    // The box starts away from the origin so that any reset or growth by the calls below would
    // show.
    box.resetTo(Vector3(1, 2, 3));
    OutputCapture out;
    EXPECT_EQ(f.drawFigure(0, 0, nullptr), 14);
    EXPECT_EQ(f.computeBoundBox(0, &box), 14);
    f.drawRootPath();
    f.printInfo();
    // Four calls are made on the empty figure, yet just one line comes out; the codes 14 are
    // returned without a report of their own.
    EXPECT_EQ(out.text(), "No File Loaded.\n");
    EXPECT_TRUE(box.topRightFront().equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(box.bottomLeftBack().equals(Vector3(1, 2, 3)));
}

TEST(BVHFigure, FrameOutsideTheClipIsReportedAndTouchesNoBox) {
    BVHFigure f;
    load(f, 3);
    BoundBox box;
    // With three frames the valid indices are 0 to 2, so these are the first one past the end and
    // the first one below the start.
    for (int frame : {3, -1}) {
        OutputCapture out;
        EXPECT_EQ(f.drawFigure(frame, 0, nullptr), 15);
        EXPECT_EQ(f.computeBoundBox(frame, &box), 15);
        const std::string report =
            "***** Error occured in: BVHFigure::drawFigure()  *******\n>> Frameindex out of bound. <<\n";
        // Both calls give the identical text, drawFigure's name included, so the report is
        // expected twice.
        EXPECT_EQ(out.text(), report + report);
    }
    EXPECT_TRUE(box.topRightFront().equals(Vector3()));
}

TEST(BVHFigure, PrintInfoShowsTheFrameTime) {
    BVHFigure f;
    load(f, 120);
    OutputCapture out;
    f.printInfo();
    // The line labelled FrameRate carries frameTime unchanged, not its inverse of about 30.
    EXPECT_EQ(out.text(),
              "======= BVH File Info ========\n"
              " FileName:         walk.bvh\n"
              " Number of Frames: 120\n"
              " FrameRate:        0.0333333\n"
              "==============================\n");
}

TEST(BVHFigure, ClearEmptiesTheMotionAndKeepsSwitchesAndTracks) {
    BVHFigure f;
    load(f, 5);
    f.setShowSkin(false);
    f.setAdjustRotation(false);
    EXPECT_EQ(f.clear(), 0);
    EXPECT_EQ(f.root, nullptr);
    EXPECT_EQ(f.numFrames, 0);
    EXPECT_EQ(f.frameTime, 0.0);
    EXPECT_TRUE(f.fileName.empty());
    EXPECT_FALSE(f.showSkin);
    EXPECT_FALSE(f.adjustRotation);
    EXPECT_TRUE(f.showSkeleton);
    // The tracks keep their five entries although numFrames is now 0, so their size cannot stand
    // for the number of frames after a clear.
    EXPECT_EQ(f.placementTrack.size(), 5u);

    // On an empty figure nothing changes, not even fields set by hand.
    f.numFrames = 7;
    f.fileName = "kept";
    EXPECT_EQ(f.clear(), 0);
    EXPECT_EQ(f.numFrames, 7);
    EXPECT_EQ(f.fileName, "kept");
}

TEST(BVHFigure, ResizeTracksGivesZeroVectors) {
    BVHFigure f;
    // Starting with nonzero entries shows that resizing also wipes old values, not just the slots
    // it adds.
    f.yawTrack.assign(2, Vector3(0, 9, 0));
    f.resizeTracks(4);
    for (auto* track : {&f.offsetTrack, &f.headingTrack, &f.yawTrack, &f.placementTrack}) {
        ASSERT_EQ(track->size(), 4u);
        for (const Vector3& v : *track) EXPECT_TRUE(v.equals(Vector3()));
    }
    // A negative count has to be caught before it becomes an unsigned size, where it would be
    // huge.
    f.resizeTracks(-3);
    EXPECT_TRUE(f.placementTrack.empty());
}

TEST(BVHFigure, RootPositionAddsTheOffsetOnlyWhenAdjusting) {
    BVHFigure f;
    load(f, 2);
    f.placementTrack[1] = Vector3(10, 0, 5);
    f.offsetTrack[1] = Vector3(1, 2, 3);
    // Placement plus offset: (10, 0, 5) + (1, 2, 3). With adjusting off, the placement alone is
    // returned.
    EXPECT_TRUE(f.getRootPosition(1).equals(Vector3(11, 2, 8)));
    f.setAdjustOffsets(false);
    EXPECT_TRUE(f.getRootPosition(1).equals(Vector3(10, 0, 5)));
}

TEST(BVHFigure, StoreAndApplyPathFrames) {
    BVHFigure f;
    load(f, 3);
    f.storePathFrame(2, Vector3(1, 0, 1), direction(170));
    // The offset is the root's sample less the path position: (2, 2, 3) - (1, 0, 1) = (1, 2, 2).
    EXPECT_TRUE(f.offsetTrack[2].equals(Vector3(1, 2, 2)));
    EXPECT_TRUE(f.headingTrack[2].equals(direction(170)));
    f.applyPathFrame(2, Vector3(4, 0, 4), direction(-170));
    EXPECT_TRUE(f.placementTrack[2].equals(Vector3(4, 0, 4)));
    // The yaw is the new heading less the stored one, -170 - 170 = -340, and is not wrapped to 20.
    // The frame must therefore have been stored before it is applied.
    EXPECT_NEAR(f.yawTrack[2].y, -340.0, 1e-4);
    EXPECT_EQ(f.yawTrack[2].x, 0.0);
    EXPECT_EQ(f.yawTrack[2].z, 0.0);
}

TEST(BVHFigure, StoringAFrameWithoutTranslationSampleTakesTheOrigin) {
    BVHFigure f;
    f.root = std::make_unique<BVHNode>();
    f.numFrames = 2;
    f.resizeTracks(2);
    f.storePathFrame(1, Vector3(1, 2, 3), Vector3(0, 0, 1));
    // With no sample the root counts as (0, 0, 0), so the offset is the path position negated.
    EXPECT_TRUE(f.offsetTrack[1].equals(Vector3(-1, -2, -3)));
}

TEST(HeadingAngle, MeasuresAboutTheVerticalAxis) {
    // The vertical part plays no role: (1, 5, 1) gives the same 45 as (1, 0, 1) would. A vector
    // with no horizontal part, the zero vector included, gives 90.
    const std::pair<Vector3, double> cases[] = {
        {{0, 0, 1}, 0},      {{1, 0, 0}, 90},    {{-1, 0, 0}, -90}, {{0, 0, -1}, 180},
        {{1, 5, 1}, 45},     {{-2, -3, -2}, -135}, {{0, 1, 0}, 90},   {{0, -1, 0}, 90},
        {{0, 0, 0}, 90},     {{0, 7, 3}, 0}};
    for (const auto& [v, degrees] : cases) {
        EXPECT_NEAR(headingAngle(v), degrees, 1e-4) << v.x << " " << v.y << " " << v.z;
    }
}
