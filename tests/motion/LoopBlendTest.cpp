// The cross-fade at a loop's end: its length, its targets before the first frame (or mirrored before the clip), the root's heading and travel.
#include "OutputCapture.h"
#include "SharedData.h"
#include "TestFiles.h"
#include "motion/BVHFigure.h"
#include "motion/LoopBlend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

using namespace kestrune;

namespace {
// At frame f the root stands at (3 f, 20 + f / 2, 0) heading 2 f degrees,
// the chest is turned 5 f degrees about Z and the leg, with one rotation
// channel, -4 f about X: every value is linear in f, so the frames before
// the clip's first go on the same lines.
std::string linearClip(int frames, double frameTime) {
    std::ostringstream motion;
    motion << "MOTION\nFrames: " << frames << "\nFrame Time: " << frameTime << "\n";
    for (int f = 0; f < frames; ++f)
        motion << 3 * f << " " << 20 + 0.5 * f << " 0 0 0 " << 2 * f << " " << 5 * f << " 0 0 " << -4 * f << "\n";
    const std::string leg = "\tJOINT Leg\n\t{\n\t\tOFFSET 0 -9 0\n\t\tCHANNELS 1 Xrotation\n"
                            "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 -9 0\n\t\t}\n\t}\n";
    return twoJointClip(leg, motion.str());
}

double smoothStep(double x) { return x * x * (3 - 2 * x); }

TEST(LoopBlend, TakesAboutAFifthOfASecondAndAtMostHalfTheRange) {
    const struct {
        double frameTime;
        int count;
        int frames;
    } rows[] = {{1 / 30.0, 100, 6}, {1 / 120.0, 1000, 24}, {0.05, 100, 4}, {1 / 30.0, 7, 3}, {1 / 30.0, 2, 1},
                {1 / 30.0, 1, 0},   {0.0, 100, 6},          {std::numeric_limits<double>::quiet_NaN(), 100, 6},
                {2.0, 100, 1}};
    for (const auto& row : rows) {
        BVHFigure figure;
        figure.frameTime = row.frameTime;
        EXPECT_EQ(loopBlendFrames(figure, row.count), row.frames) << row.frameTime << " " << row.count;
    }
}

// The last frames fade, on a smooth step, into the frames that lead into the
// first one: the clip's own where it has them, else its first frames
// mirrored in time. The last frame takes the pose of the frame before the
// first; the root keeps its way over the ground and its heading.
TEST(LoopBlend, TheLastFramesFadeIntoTheFramesBeforeTheFirst) {
    const auto dir = makeTempDir("loop-blend");
    BVHFigure figure;
    {
        OutputCapture quiet;
        ASSERT_EQ(figure.readFile(writeFile(dir / "linear.bvh", linearClip(60, 0.05))), 0);
    }
    for (const auto& [first, last] : {std::pair{10, 30}, std::pair{0, 20}}) {
        SCOPED_TRACE(first);
        const auto looped = blendLoopEnds(figure, first, last);
        ASSERT_EQ(looped->numFrames, 21);
        const int blend = 4;
        const DataContainer& root = looped->root->data;
        const DataContainer& chest = looped->root->children[0]->data;
        const DataContainer& leg = looped->root->children[1]->data;
        for (int f = 0; f < 21 - blend; ++f) {
            EXPECT_EQ(chest.rotations[f].z, 5.0 * (first + f));
            EXPECT_EQ(looped->getRootPosition(f).y, 20 + 0.5 * (first + f));
        }
        for (int k = 0; k < blend; ++k) {
            const int f = 21 - blend + k, own = first + f, target = first - blend + k;
            const double w = smoothStep((k + 1.0) / blend);
            EXPECT_NEAR(chest.rotations[f].z, 5.0 * own + w * 5.0 * (target - own), 1e-9) << k;
            EXPECT_NEAR(leg.rotations[f].x, -4.0 * own - w * 4.0 * (target - own), 1e-9) << k;
            EXPECT_NEAR(looped->getRootPosition(f).y, 20 + 0.5 * own + w * 0.5 * (target - own), 1e-9) << k;
            EXPECT_EQ(looped->getRootPosition(f).x, 3.0 * own);
            EXPECT_NEAR(root.rotations[f].y, 2.0 * own, 1e-9) << "the heading goes on";
        }
        EXPECT_NEAR(chest.rotations[20].z, 5.0 * (first - 1), 1e-9);
    }
}
}  // namespace
