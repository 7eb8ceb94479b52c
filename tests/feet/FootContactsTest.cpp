// Finding feet and legs in every clip, contact runs with hysteresis, and the skate measure.
#include "feet/FootContacts.h"

#include "SharedData.h"
#include "motion/BVHFigure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestrune;

namespace {

struct FeetCase {
    const char* file;  // in the shared captures, or samples/ when it starts so
    const char* footParent;
    const char* hip;
    const char* knee;
    const char* ankle;
};

std::string clipPath(const std::string& file) {
    if (file.rfind("samples/", 0) == 0) return std::string(KESTRUNE_SOURCE_DIR) + "/" + file;
    return sharedBvh(file);
}

TEST(FootContacts, FindsTheFeetAndTheirLegsInEveryClip) {
    const FeetCase cases[] = {
        {"cmu_131_01.bvh", "LeftToe", "LeftHip", "LeftKnee", "LeftAnkle"},
        {"figure8_walk.bvh", "LeftToeBase", "LeftUpLeg", "LeftLeg", "LeftFoot"},
        {"samples/walk_curve.bvh", "LeftToeBase", "LeftUpLeg", "LeftLeg", "LeftFoot"},
    };
    for (const FeetCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = clipPath(c.file);
        if (path.empty()) GTEST_SKIP() << "shared captures not found in " << sharedBvhDir();
        BVHFigure figure;
        ASSERT_EQ(figure.readFile(path), 0);
        const std::vector<FootChain> feet = findFeet(figure);
        ASSERT_EQ(feet.size(), 2u);
        const FootChain& left = feet[0];
        EXPECT_TRUE(left.point->isLeaf());
        EXPECT_EQ(left.point->parent->name, c.footParent);
        ASSERT_TRUE(left.hip && left.knee && left.ankle);
        EXPECT_EQ(left.hip->name, c.hip);
        EXPECT_EQ(left.knee->name, c.knee);
        EXPECT_EQ(left.ankle->name, c.ankle);
        EXPECT_EQ(feet[1].hip->name.find("Right"), 0u);
    }
}

// A joint's track from a pattern of frames: 'd' down on the floor, 'u' up
// in the air, 'm' low but moving fast. Speeds are central differences, so a
// frame next to one up in the air is not still.
std::vector<Vector3> pattern(const std::string& frames, double scale) {
    std::vector<Vector3> track;
    for (std::size_t k = 0; k < frames.size(); ++k)
        track.emplace_back((frames[k] == 'm' ? 5.0 * k : 0.0) * scale, (frames[k] == 'u' ? 20.0 : 0.0) * scale, 0);
    return track;
}

// Heel, ball and toe down in turn make one stance, a toe tap after a gap of
// under a tenth of a second joins it, a low but sliding ball does not count,
// and a later heel down after a longer gap is a stance of its own.
TEST(FootContacts, StancesJoinTheFootsJointsAndShortGaps) {
    //                           0         1         2         3         4         5
    //                           012345678901234567890123456789012345678901234567890123456789
    const std::string ankle = "ddddddduuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuudddddddddddddddd";
    const std::string ball  = "uuuudddddddddddduuuuuuuuuuuuuuuuuuummmmmmuuuuuuuuuuuuuuuuuuu";
    const std::string tip   = "uuuuuuuuuuuudddddddduuuudddddddduuuuuuuuuuuuuuuuuuuuuuuuuuuu";
    for (double scale : {1.0, 0.01}) {
        SCOPED_TRACE(scale);
        const std::vector<ContactRun> stances =
            findStances({pattern(ankle, scale), pattern(ball, scale), pattern(tip, scale)}, 0.01, 200 * scale);
        ASSERT_EQ(stances.size(), 2u);
        EXPECT_EQ(stances[0].first, 0);
        EXPECT_EQ(stances[0].last, 30);
        EXPECT_EQ(stances[1].first, 45);
        EXPECT_EQ(stances[1].last, 59);
    }
}

}  // namespace
