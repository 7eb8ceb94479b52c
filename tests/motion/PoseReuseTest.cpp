// Poses kept while a PoseReuse lives: each frame of a figure posed once,
// however often it is asked for; without one, and for a figure whose tracks
// or switches changed, posed anew.
#include "TestTrees.h"
#include "motion/BVHFigure.h"
#include "motion/PoseReuse.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace kestrune;

namespace {
// A root turned about Z by `degrees` at each of three frames, with a bone
// to an End Site at (1, 1, 0): at x = 1 unturned, at x = -1 turned by 90.
void makeFigure(BVHFigure& f, double degrees) {
    f.root = std::make_unique<BVHNode>();
    EXPECT_EQ(f.root->data.setSchema({"CHANNELS", "1", "Zrotation"}), 0);
    addChild(*f.root, {1, 1, 0}, {});
    f.root->data.rotations.assign(3, Vector3(0, 0, degrees));
    f.numFrames = 3;
    f.resizeTracks(3);
}

Vector3 endSite(const BVHFigure& f, int frame) { return PoseReuse::pose(f, frame).pose.position(1); }

void turnBehindTheHoldersBack(BVHFigure& f) {
    for (Vector3& r : f.root->data.rotations) r.setZ(90);
}
}  // namespace

TEST(PoseReuse, WhileHeldEveryFrameAskedForIsPosedOnce) {
    BVHFigure f;
    makeFigure(f, 0);
    {
        const PoseReuse paint;
        {
            const PoseReuse nested;
            for (int frame : {0, 1, 2}) EXPECT_EQ(endSite(f, frame).x, 1.0);
        }
        turnBehindTheHoldersBack(f);
        for (int frame : {2, 0, 1}) EXPECT_EQ(endSite(f, frame).x, 1.0) << frame;
    }
    for (int frame : {0, 1, 2}) EXPECT_NEAR(endSite(f, frame).x, -1.0, 1e-12) << frame;
}

TEST(PoseReuse, WithoutAHolderEveryRequestPosesAnew) {
    BVHFigure f;
    makeFigure(f, 0);
    EXPECT_EQ(endSite(f, 0).x, 1.0);
    turnBehindTheHoldersBack(f);
    EXPECT_NEAR(endSite(f, 0).x, -1.0, 1e-12);
    EXPECT_EQ(PoseReuse::pose(f, 3).code, 15);
}

TEST(PoseReuse, FiguresTracksAndSwitchesAreKeptApart) {
    using Change = void (*)(BVHFigure&);
    const std::pair<const char*, Change> changes[] = {
        {"tracks", [](BVHFigure& f) { f.placePathFrame(0, Vector3(0, 0, 4), 0); }},
        {"Adjust Offsets", [](BVHFigure& f) { f.setAdjustOffsets(false); }},
        {"Adjust Rotation", [](BVHFigure& f) { f.setAdjustRotation(false); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        BVHFigure f;
        makeFigure(f, 0);
        f.offsetTrack[0] = Vector3(2, 0, 0);
        f.yawTrack[0].setY(90);
        const PoseReuse paint;
        const Vector3 before = endSite(f, 0);
        change(f);
        EXPECT_FALSE(endSite(f, 0).equals(before));
    }
    BVHFigure straight, turned;
    makeFigure(straight, 0);
    makeFigure(turned, 90);
    const PoseReuse paint;
    EXPECT_EQ(endSite(straight, 0).x, 1.0);
    EXPECT_NEAR(endSite(turned, 0).x, -1.0, 1e-12);
}
