// Keep Speed and Keep Feet Planted re-lay at once, are saved as drawn, and undo across a save.
#include "SceneCommandFixture.h"

#include "motion/FigurePose.h"
#include "feet/FootContacts.h"

#include <algorithm>
#include <iterator>

using namespace kestrune;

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
    std::next(view->document().controlPoints().begin(), 5)->setPosition(30, 20, -40);
    view->document().pathEdit().applyToFigure();
    const std::vector<Vector3> plain = rootPositions(view->document().figure());

    view->setKeepSpeed(true);
    const std::vector<Vector3> kept = rootPositions(view->document().figure());
    EXPECT_GT(largestMove(kept, plain), 5.0);
    view->setKeepSpeed(false);
    EXPECT_EQ(largestMove(rootPositions(view->document().figure()), plain), 0.0);

    view->setKeepSpeed(true);
    const std::string file = (dir / "kept.bvh").string();
    saveAs(file);
    BVHFigure saved;
    ASSERT_EQ(saved.readFile(file), 0);
    EXPECT_LT(largestMove(saved.root->data.positions, kept), 1e-4);
    EXPECT_LT(largestMove(rootPositions(view->document().figure()), kept), 1e-4);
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
    const std::size_t plants = view->document().pathEdit().plants().plants().size();
    EXPECT_GT(plants, 6u);
    ControlPoint& middle = *std::next(view->document().controlPoints().begin(), 6);
    middle.setPosition(middle.getX() + 20, middle.getY(), middle.getZ() - 10);
    view->document().pathEdit().applyToFigure();
    const std::vector<Vector3> plain = jointPositions(view->document().figure());
    view->setKeepFeetPlanted(true);
    const std::vector<Vector3> drawn = jointPositions(view->document().figure());
    EXPECT_GT(largestMove(drawn, plain), 0.01 * restHeight(view->document().figure()));

    const std::string file = (dir / "planted.bvh").string();
    saveAs(file);
    BVHFigure saved;
    ASSERT_EQ(saved.readFile(file), 0);
    saved.placementTrack = saved.root->data.positions;
    EXPECT_LT(largestMove(jointPositions(saved), drawn), 1e-4 * restHeight(saved));
    EXPECT_LT(largestMove(jointPositions(view->document().figure()), drawn), 1e-4 * restHeight(saved));

    load(clipFile("clip.bvh", 100));
    EXPECT_TRUE(view->document().pathEdit().plants().plants().empty());
    drawNow();
}

// The switch is a step of the history: undone after a save that baked the
// planted legs, the clip is drawn as before the switch, and redone as after.
TEST_F(SceneCommandTest, KeepFeetPlantedIsUndoneAcrossASave) {
    REQUIRE_SHARED_BVH(figure8_walk);
    load(figure8_walkPath);
    std::next(view->document().controlPoints().begin(), 6)->setPosition(0, 30, 40);
    view->setKeepSpeed(true);
    const std::vector<Vector3> before = jointPositions(view->document().figure());
    view->setKeepFeetPlanted(true);
    const std::vector<Vector3> planted = jointPositions(view->document().figure());
    saveAs((dir / "planted.bvh").string());
    EXPECT_FALSE(view->document().hasUnsavedEdits());

    ASSERT_TRUE(view->undo());
    EXPECT_FALSE(view->document().pathEdit().keepFeetPlanted);
    EXPECT_LT(largestMove(jointPositions(view->document().figure()), before), 1e-9 * restHeight(view->document().figure()));
    EXPECT_TRUE(view->document().hasUnsavedEdits());
    ASSERT_TRUE(view->redo());
    EXPECT_LT(largestMove(jointPositions(view->document().figure()), planted), 1e-6 * restHeight(view->document().figure()));
}

}  // namespace
