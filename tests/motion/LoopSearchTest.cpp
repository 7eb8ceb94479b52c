// The loop finder on synthetic cycles of known period: found within a frame, whatever the heading.
#include "OutputCapture.h"
#include "SharedData.h"
#include "TestFiles.h"
#include "motion/BVHFigure.h"
#include "motion/LoopSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

using namespace kestrune;

namespace {
// A walk forwards (3 units a frame) while turning (turnPerFrame degrees), the
// chest circling with the given period in frames: no two phases of a cycle
// share a pose.
std::string cyclingClip(double period, int frames, double turnPerFrame) {
    std::ostringstream motion;
    motion << "MOTION\nFrames: " << frames << "\nFrame Time: 0.0333333\n";
    for (int f = 0; f < frames; ++f) {
        const double phase = 2 * std::numbers::pi * f / period;
        motion << 3 * f << " 90 0 0 0 " << turnPerFrame * f << " " << 30 * std::sin(phase) << " "
               << 30 * std::cos(phase) << " 0\n";
    }
    return twoJointClip("", motion.str());
}

TEST(LoopSearch, FindsAKnownPeriodWithinOneFrame) {
    const auto dir = makeTempDir("loop");
    const struct {
        double period;
        double turn;
        int from, to;
    } rows[] = {{37, 0, 0, 199}, {37, 2, 0, 199}, {37.4, 0, 0, 199}, {24, 1, 50, 150}, {60, 0, 0, 299}};
    for (const auto& row : rows) {
        BVHFigure figure;
        {
            OutputCapture quiet;
            ASSERT_EQ(figure.readFile(writeFile(dir / "cycle.bvh", cyclingClip(row.period, 300, row.turn))), 0);
        }
        const std::optional<LoopMatch> loop = findLoop(figure, row.from, row.to, 15);
        ASSERT_TRUE(loop) << row.period;
        const int length = loop->last - loop->first + 1;
        EXPECT_LE(std::abs(length - row.period), 1.0) << row.period << " found " << loop->first << " to " << loop->last;
        EXPECT_GE(loop->first, row.from);
        EXPECT_LE(loop->last + 1, row.to);
        EXPECT_NEAR(loop->rootTravel, 3 * length, row.turn == 0 ? 1e-6 : 3 * length * 0.3) << row.period;
        if (row.period == std::floor(row.period)) {
            EXPECT_LT(loop->poseDistance, 1e-3) << row.period;
        }
    }
}

TEST(LoopSearch, NeedsFramesAtLeastTheGapApart) {
    BVHFigure figure;
    {
        OutputCapture quiet;
        ASSERT_EQ(figure.readFile(writeFile(makeTempDir("loop") / "cycle.bvh", cyclingClip(37, 40, 0))), 0);
    }
    EXPECT_FALSE(findLoop(figure, 0, 39, 40));
    EXPECT_FALSE(findLoop(figure, 10, 20, 15));
    EXPECT_TRUE(findLoop(figure, 0, 39, 15));
    EXPECT_FALSE(findLoop(BVHFigure(), 0, 39, 15));
}

// Long spans are searched coarse first: a long clip still finds its period.
TEST(LoopSearch, ALongClipIsSearchedCoarseThenFine) {
    BVHFigure figure;
    {
        OutputCapture quiet;
        ASSERT_EQ(figure.readFile(writeFile(makeTempDir("loop") / "long.bvh", cyclingClip(90, 4000, 0))), 0);
    }
    const std::optional<LoopMatch> loop = findLoop(figure, 0, 3999, 15);
    ASSERT_TRUE(loop);
    const int length = loop->last - loop->first + 1;
    EXPECT_LE(std::abs(length - 90), 1) << loop->first << " to " << loop->last;
}
}  // namespace
