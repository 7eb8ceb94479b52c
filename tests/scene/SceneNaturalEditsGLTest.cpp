#include "SceneCommandFixture.h"

#include "bvh/FigurePose.h"
#include "bvh/FootContacts.h"

#include <algorithm>
#include <iterator>

namespace {

std::vector<Vector3> rootPositions(const BVHFigure& figure) {
    std::vector<Vector3> positions;
    for (int f = 0; f < figure.numFrames; ++f) positions.push_back(figure.getRootPosition(f));
    return positions;
}

double largestMove(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    double largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) largest = std::max(largest, a[i].minus(b[i]).length());
    return largest;
}

// The switch re-lays the edited clip at once, off gives the plain re-lay
// back exactly, and what is saved with it on is what was drawn.
TEST_F(SceneCommandTest, KeepSpeedReLaysAtOnceAndIsSavedAsDrawn) {
    load(clipFile("clip.bvh", 100));
    std::next(view->controlPoints.begin(), 5)->setPosition(30, 20, -40);
    view->pathEdit.applyToFigure();
    const std::vector<Vector3> plain = rootPositions(view->figure);

    view->setKeepSpeed(true);
    const std::vector<Vector3> kept = rootPositions(view->figure);
    EXPECT_GT(largestMove(kept, plain), 5.0);
    view->setKeepSpeed(false);
    EXPECT_EQ(largestMove(rootPositions(view->figure), plain), 0.0);

    view->setKeepSpeed(true);
    const std::string file = (dir / "kept.bvh").string();
    saveAs(file);
    BVHFigure saved;
    ASSERT_EQ(saved.readFile(file), 0);
    EXPECT_LT(largestMove(saved.root->data.positions, kept), 1e-4);
    EXPECT_LT(largestMove(rootPositions(view->figure), kept), 1e-4);
}

std::vector<Vector3> jointPositions(const BVHFigure& figure) {
    std::vector<Vector3> positions;
    FigurePose pose;
    for (int f = 0; f < figure.numFrames; ++f) {
        pose.evaluate(figure, f);
        for (std::size_t i = 0; i < pose.size(); ++i) positions.push_back(pose.position(i));
    }
    return positions;
}

// Planted legs are drawn and saved: the saved file, read back, puts every
// joint where the view drew it; the plants are found for the markers even
// while the feet are not held, and a load finds the new clip's.
TEST_F(SceneCommandTest, PlantedFeetAreSavedAsDrawnAndPlantsFollowTheClip) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    load(cmu_131_01Path);
    view->setShowPlants(true);
    const std::size_t plants = view->pathEdit.plants().plants().size();
    EXPECT_GT(plants, 6u);
    ControlPoint& middle = *std::next(view->controlPoints.begin(), 6);
    middle.setPosition(middle.getX() + 20, middle.getY(), middle.getZ() - 10);
    view->pathEdit.applyToFigure();
    const std::vector<Vector3> plain = jointPositions(view->figure);
    view->setKeepFeetPlanted(true);
    const std::vector<Vector3> drawn = jointPositions(view->figure);
    EXPECT_GT(largestMove(drawn, plain), 0.01 * restHeight(view->figure));

    const std::string file = (dir / "planted.bvh").string();
    saveAs(file);
    BVHFigure saved;
    ASSERT_EQ(saved.readFile(file), 0);
    saved.placementTrack = saved.root->data.positions;
    EXPECT_LT(largestMove(jointPositions(saved), drawn), 1e-4 * restHeight(saved));
    EXPECT_LT(largestMove(jointPositions(view->figure), drawn), 1e-4 * restHeight(saved));

    load(clipFile("clip.bvh", 100));
    EXPECT_TRUE(view->pathEdit.plants().plants().empty());
    drawNow();
}

// The switch is a step of the history: undone after a save that baked the
// planted legs, the clip is drawn as before the switch, and redone as after.
TEST_F(SceneCommandTest, KeepFeetPlantedIsUndoneAcrossASave) {
    REQUIRE_SHARED_BVH(figure8_walk);
    load(figure8_walkPath);
    std::next(view->controlPoints.begin(), 6)->setPosition(0, 30, 40);
    view->setKeepSpeed(true);
    const std::vector<Vector3> before = jointPositions(view->figure);
    view->setKeepFeetPlanted(true);
    const std::vector<Vector3> planted = jointPositions(view->figure);
    saveAs((dir / "planted.bvh").string());
    EXPECT_FALSE(view->hasUnsavedEdits());

    ASSERT_TRUE(view->undo());
    EXPECT_FALSE(view->pathEdit.keepFeetPlanted);
    EXPECT_LT(largestMove(jointPositions(view->figure), before), 1e-9 * restHeight(view->figure));
    EXPECT_TRUE(view->hasUnsavedEdits());
    ASSERT_TRUE(view->redo());
    EXPECT_LT(largestMove(jointPositions(view->figure), planted), 1e-6 * restHeight(view->figure));
}

}  // namespace
