// What the editor exports as glTF opens in three.js's GLTFLoader, and played
// with three's AnimationMixer shows every joint at every frame where the
// editor draws it: the shared captures unedited and moved and turned along
// their path, and a clip whose joints translate below the root where a
// reader of its BVH text places them.
#include "ReferencePositions.h"
#include "SharedData.h"
#include "ThreeReader.h"
#include "TranslatingJoints.h"
#include "motion/FigurePose.h"
#include "gltf/GlbFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {
// Where the editor draws every node, at frames first to last, and the
// figure's height at the first.
std::vector<std::vector<Vector3>> drawnAtEveryFrame(const BVHFigure& figure, int first, int last, double& height) {
    std::vector<std::vector<Vector3>> frames;
    FigurePose pose;
    double low = INFINITY, high = -INFINITY;
    for (int f = first; f <= last; ++f) {
        EXPECT_EQ(pose.evaluate(figure, f), 0);
        frames.emplace_back();
        for (std::size_t i = 0; i < pose.size(); ++i) {
            frames.back().push_back(pose.position(i));
            if (f == first) low = std::min(low, pose.position(i).y), high = std::max(high, pose.position(i).y);
        }
    }
    height = high - low;
    return frames;
}

// The whole clip, or with first and last only those frames.
void expectThreeShowsWhatIsDrawn(const BVHFigure& figure, int first = 0, int last = -1) {
    const bool range = last >= 0;
    if (!range) last = figure.numFrames - 1;
    double height = 0;
    const std::vector<std::vector<Vector3>> drawn = drawnAtEveryFrame(figure, first, last, height);
    const fs::path dir = makeTempDir("interop");
    const std::string glb = (dir / "clip.glb").string();
    ASSERT_EQ(quietly([&] {
                  return range ? writeGlbFrameRange(figure, glb, first, last) : writeGlbFile(figure, glb);
              }),
              0);
    const LoaderResult three = readWithThree("gltf_joint_positions.mjs", glb);
    ASSERT_EQ(three.errors, "");
    ASSERT_EQ(three.frames.size(), drawn.size());
    double worst = 0;
    std::size_t worstFrame = 0;
    for (std::size_t f = 0; f < drawn.size(); ++f) {
        ASSERT_EQ(three.frames[f].size(), drawn[f].size());
        for (std::size_t i = 0; i < drawn[f].size(); ++i) {
            const double error = three.frames[f][i].minus(drawn[f][i]).length();
            if (!(error <= worst)) worst = error, worstFrame = f;
        }
    }
    EXPECT_LE(worst, 1e-4 * height) << "frame " << first + worstFrame;
    fs::remove_all(dir);
}

const char* const kCaptures[] = {"cmu_131_01", "cmu_scaled_131_01", "figure8_walk"};

TEST(ThreeGLTFLoader, ExportedCapturesPlayWithEveryJointWhereItIsDrawn) {
    REQUIRE_THREE();
    REQUIRE_SHARED_BVH(cmu_131_01);
    for (const char* name : kCaptures) {
        SCOPED_TRACE(name);
        BVHFigure figure;
        ASSERT_EQ(quietly([&] { return figure.readFile(sharedBvh(std::string(name) + ".bvh")); }), 0);
        expectThreeShowsWhatIsDrawn(figure);
    }
}

TEST(ThreeGLTFLoader, AMovedAndTurnedFigurePlaysAsItIsDrawn) {
    REQUIRE_THREE();
    REQUIRE_SHARED_BVH(figure8_walk);
    BVHFigure figure;
    ASSERT_EQ(quietly([&] { return figure.readFile(figure8_walkPath); }), 0);
    for (int i = 0; i < figure.numFrames; ++i) {
        figure.placementTrack[i] = figure.placementTrack[i].plus(Vector3(30.0 * std::sin(i / 90.0), 0, 0.5 * i));
        figure.yawTrack[i].y = 70.0 * std::sin(i / 60.0);
    }
    expectThreeShowsWhatIsDrawn(figure);
}

TEST(ThreeGLTFLoader, JointsThatTranslateBelowTheRootPlayWhereTheFilePutsThem) {
    REQUIRE_THREE();
    BVHFigure figure;
    ASSERT_EQ(readText(figure, kTranslatingJointsClip).code, 0);
    const fs::path dir = makeTempDir("interop");
    const std::string glb = (dir / "clip.glb").string();
    ASSERT_EQ(quietly([&] { return writeGlbFile(figure, glb); }), 0);
    const LoaderResult three = readWithThree("gltf_joint_positions.mjs", glb);
    ASSERT_EQ(three.errors, "");
    const ReferencePositions reference(kTranslatingJointsClip);
    ASSERT_EQ(three.frames.size(), reference.frames());
    double worst = 0;
    for (std::size_t f = 0; f < reference.frames(); ++f) {
        const auto expected = reference.pose(f);
        ASSERT_EQ(three.frames[f].size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, three.frames[f][i].minus(Vector3(expected[i][0], expected[i][1], expected[i][2])).length());
    }
    EXPECT_LE(worst, 1e-4 * reference.height(0));
    fs::remove_all(dir);
}

// A range exported alone holds its frames, where they are drawn.
TEST(ThreeGLTFLoader, AMarkedRangeExportsOnlyItsFrames) {
    REQUIRE_THREE();
    REQUIRE_SHARED_BVH(figure8_walk);
    BVHFigure figure;
    ASSERT_EQ(quietly([&] { return figure.readFile(figure8_walkPath); }), 0);
    for (int i = 0; i < figure.numFrames; ++i) figure.yawTrack[i].y = 40.0 * std::sin(i / 50.0);
    expectThreeShowsWhatIsDrawn(figure, 250, 480);
}
}  // namespace
