#include "SceneCommandFixture.h"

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

}  // namespace
