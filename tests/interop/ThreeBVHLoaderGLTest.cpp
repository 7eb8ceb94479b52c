// Every kind of file the editor saves opens in an independent reader,
// three.js's BVHLoader, with every joint at every frame where the editor drew
// it: the samples, the shared captures saved unedited, and captures saved
// after dragging their path.
#include "BVHFiles.h"
#include "DrawnJoints.h"
#include "GLTestContext.h"
#include "SceneCommandFixture.h"
#include "ThreeReader.h"
#include "TranslatingJoints.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {
constexpr double kTolerance = 1e-3;  // file units

void expectSameJoints(const std::vector<std::vector<Vector3>>& drawn, const std::string& saved) {
    const LoaderResult three = readWithThree("joint_positions.mjs", saved);
    ASSERT_EQ(three.errors, "");
    ASSERT_FALSE(drawn.empty());
    ASSERT_EQ(three.frames.size(), drawn.size());
    double worst = 0;
    std::size_t worstFrame = 0, worstJoint = 0;
    for (std::size_t frame = 0; frame < drawn.size(); ++frame) {
        ASSERT_EQ(three.frames[frame].size(), drawn[frame].size());
        for (std::size_t joint = 0; joint < drawn[frame].size(); ++joint) {
            const Vector3 d = three.frames[frame][joint].minus(drawn[frame][joint]);
            const double error = std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
            if (!(error <= worst)) {
                worst = error;
                worstFrame = frame;
                worstJoint = joint;
            }
        }
    }
    EXPECT_LE(worst, kTolerance) << "frame " << worstFrame << ", joint " << worstJoint;
}

// Draws the figure, saves it unedited and compares.
void expectUneditedSaveOpens(const std::string& source) {
    SCOPED_TRACE(source);
    BVHFigure f;
    ASSERT_EQ(quietly([&] { return f.readFile(source); }), 0);
    GLTestContext::makeCurrent();
    const std::vector<std::vector<Vector3>> drawn = drawnAtEveryFrame(f);
    const std::string saved = (makeTempDir("interop") / fs::path(source).filename()).string();
    ASSERT_EQ(quietly([&] { return f.writeFile(saved); }), 0);
    expectSameJoints(drawn, saved);
    fs::remove_all(fs::path(saved).parent_path());
}

const char* const kCaptures[] = {"cmu_131_01", "cmu_131_02", "cmu_scaled_131_01", "figure8_walk"};
}  // namespace

TEST(ThreeBVHLoader, SavedSamplesOpenWithEveryJointWhereItWasDrawn) {
    REQUIRE_THREE();
    for (const char* name : {"walk_curve.bvh", "turn_on_spot.bvh", "run_straight.bvh"})
        expectUneditedSaveOpens((fs::path(KESTRUNE_SOURCE_DIR) / "samples" / name).string());
}

TEST(ThreeBVHLoader, AClipWhoseJointsTranslateBelowTheRootOpensWithEveryJointWhereItWasDrawn) {
    REQUIRE_THREE();
    expectUneditedSaveOpens(writeTempFile(kTranslatingJointsClip));
}

TEST(ThreeBVHLoader, SharedCapturesSavedUneditedOpenWithEveryJointWhereItWasDrawn) {
    REQUIRE_THREE();
    REQUIRE_SHARED_BVH(cmu_131_01);
    for (const char* name : kCaptures) expectUneditedSaveOpens(sharedBvh(std::string(name) + ".bvh"));
}

// A plain drag of one control point and a Ctrl drag of another, through the
// real view; the figure is re-laid at each release and saved with Save As.
TEST_F(SceneCommandTest, CapturesSavedAfterADragOpenInThreeWithEveryJointWhereItWasDrawn) {
    REQUIRE_THREE();
    REQUIRE_SHARED_BVH(cmu_131_01);
    for (const char* name : kCaptures) {
        SCOPED_TRACE(name);
        load(sharedBvh(std::string(name) + ".bvh"));
        ASSERT_TRUE(view->document().figure().root);
        const struct {
            int dx, dy, state;
        } drags[] = {{40, 25, 0}, {-30, -20, FL_CTRL}};
        int next = 3;  // the first point tried: one that lies on the view, and is not covered
        for (const auto& d : drags) {
            bool moved = false;
            for (; !moved && next < static_cast<int>(view->document().controlPoints().size()); ++next) {
                ControlPoint& point = *std::next(view->document().controlPoints().begin(), next);
                const Vector3 before = point.getPosition();
                int x, y;
                screenOf(before, x, y);
                drag(x, y, x + d.dx, y + d.dy, FL_LEFT_MOUSE, d.state);
                moved = point.getPosition().minus(before).length() > 0;
            }
            ASSERT_TRUE(moved) << "no control point could be dragged";
        }
        view->make_current();
        const std::vector<std::vector<Vector3>> drawn = drawnAtEveryFrame(view->document().figure());
        const std::string saved = (dir / (std::string(name) + "-dragged.bvh")).string();
        ASSERT_NE(saveAs(saved).find("was successful!"), std::string::npos);
        expectSameJoints(drawn, saved);
    }
}
