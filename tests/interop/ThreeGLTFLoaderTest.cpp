// What the editor exports as glTF opens in three.js's GLTFLoader, and played
// with three's AnimationMixer shows every joint at every frame where the
// editor draws it: the shared captures unedited and moved and turned along
// their path.
#include "SharedData.h"
#include "ThreeReader.h"
#include "bvh/FigurePose.h"
#include "gltf/GlbFile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fs = std::filesystem;

namespace {
// Where the editor draws every node, at every frame, and the figure's height.
std::vector<std::vector<Vector3>> drawnAtEveryFrame(const BVHFigure& figure, double& height) {
    std::vector<std::vector<Vector3>> frames;
    FigurePose pose;
    double low = INFINITY, high = -INFINITY;
    for (int f = 0; f < figure.numFrames; ++f) {
        EXPECT_EQ(pose.evaluate(figure, f), 0);
        frames.emplace_back();
        for (std::size_t i = 0; i < pose.size(); ++i) {
            frames.back().push_back(pose.position(i));
            if (f == 0) low = std::min(low, pose.position(i).y), high = std::max(high, pose.position(i).y);
        }
    }
    height = high - low;
    return frames;
}

void expectThreeShowsWhatIsDrawn(const BVHFigure& figure) {
    double height = 0;
    const std::vector<std::vector<Vector3>> drawn = drawnAtEveryFrame(figure, height);
    const fs::path dir = makeTempDir("interop");
    const std::string glb = (dir / "clip.glb").string();
    ASSERT_EQ(quietly([&] { return writeGlbFile(figure, glb); }), 0);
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
    EXPECT_LE(worst, 1e-4 * height) << "frame " << worstFrame;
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
}  // namespace
