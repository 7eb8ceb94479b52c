#include "bvh/FootContacts.h"

#include "SharedData.h"
#include "bvh/BVHFigure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A foot of a figure 200 tall at 100 fps: down and still, a stride, down
// again with a wobble (25 units/s, over the 20 that start a contact, under
// the 30 that end one), a two-frame touch that is too short to count. Speeds
// are central differences, so a run ends a frame before the foot lifts.
std::vector<Vector3> stepTrack(double scale) {
    std::vector<Vector3> track;
    auto add = [&](double x, double y) { track.emplace_back(x * scale, y * scale, 0); };
    for (int k = 0; k < 10; ++k) add(0, 1);                    // frames 0-9 on the floor
    for (int k = 1; k <= 10; ++k) add(6 * k, 1 + 3 * k);       // 10-19 lifting away
    for (int k = 0; k < 8; ++k) add(60 + (k == 4 ? 0.5 : 0), 1.5);  // 20-27 down, wobbling
    for (int k = 1; k <= 5; ++k) add(60 + 6 * k, 1 + 20);      // 28-32 in the air
    add(100, 2);
    add(100, 2);                                               // 33-34 a touch
    for (int k = 1; k <= 5; ++k) add(100 + 6 * k, 30);         // 35-39 in the air
    return track;
}

TEST(FootContacts, ContactRunsAreLowAndSlowWithHysteresisAndAMinimumLength) {
    for (double scale : {1.0, 0.01}) {
        SCOPED_TRACE(scale);
        const std::vector<ContactRun> runs = findContacts(stepTrack(scale), 0.01, 200 * scale);
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].first, 0);
        EXPECT_EQ(runs[0].last, 8);
        EXPECT_EQ(runs[1].first, 21);
        EXPECT_EQ(runs[1].last, 26);
    }
}

TEST(FootContacts, SkateSumsHorizontalTravelWithinRunsOnly) {
    const std::vector<Vector3> track = {{0, 0, 0}, {3, 5, 4}, {3, 0, 4}, {50, 0, 0}, {50, 9, 1}, {50, 0, 1}};
    const SkateSum sum = measureSkate(track, {{0, 2}, {3, 5}});
    EXPECT_DOUBLE_EQ(sum.travel, 5.0 + 0.0 + 1.0 + 0.0);
    EXPECT_EQ(sum.frames, 6);
    EXPECT_DOUBLE_EQ(sum.percentOf(10.0), 100.0 * 6.0 / 6 / 10);
    EXPECT_EQ(SkateSum().percentOf(10.0), 0.0);
}

}  // namespace
