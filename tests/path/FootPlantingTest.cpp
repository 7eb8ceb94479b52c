/*
 * Checks that planting holds each foot still through its contact after a path edit, and that the
 * rest of the body stays where the re-laid path put it. The fixture loads a capture, lays control
 * points along the root's positions and records the poses before any edit. Each test then moves
 * the middle point and applies the path with planting off and on. applyToFigure changes the figure
 * in place, so every stage has to be copied out or measured before the next call.
 */
#include "bvh/FootPlanting.h"

#include "SharedData.h"
#include "bvh/BVHFigure.h"
#include "bvh/FigurePose.h"
#include "bvh/FootContacts.h"
#include "path/ControlPoint.h"
#include "path/PathEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <set>
#include <vector>

namespace {

// Every node's world transform at every frame.
std::vector<std::vector<RigidTransform>> poses(const BVHFigure& figure) {
    std::vector<std::vector<RigidTransform>> all;
    FigurePose pose;
    for (int k = 0; k < figure.numFrames; ++k) {
        // One pose object serves all frames and is overwritten here, so its transforms are copied
        // into the result frame by frame.
        pose.evaluate(figure, k);
        all.emplace_back();
        for (std::size_t i = 0; i < pose.size(); ++i) all.back().push_back(pose.transform(i));
    }
    return all;
}

double distance(const RigidTransform& a, const RigidTransform& b) { return a.origin().minus(b.origin()).length(); }

// The rotation b^T a of two transforms (a seen from b), by rows: the same
// for both when both are turned alike.
Rotation3 relative(const RigidTransform& a, const RigidTransform& b) {
    // Each group of three numbers in r is one axis of the transform, so an element is the dot
    // product of axis i of b with axis j of a. A turn applied to both cancels out.
    Rotation3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = b.r[3 * i] * a.r[3 * j] + b.r[3 * i + 1] * a.r[3 * j + 1] + b.r[3 * i + 2] * a.r[3 * j + 2];
    return r;
}

class FootPlantingTest : public ::testing::Test {
protected:
    void load(const std::string& file) {
        ASSERT_EQ(figure.readFile(file), 0);
        // The lower bound of 1 keeps the loop below moving for captures of fewer than nine frames.
        const int frames = figure.numFrames, step = std::max(frames / 9, 1);
        for (int f = 0; f < frames; f += step) addPoint(f);
        // Adds the last frame only if the steps missed it. With 95 frames the step is 10 and the
        // loop stops at 90, so frame 94 is added; with 100 the step is 11 and the loop already
        // reaches 99.
        if ((frames - 1) % step != 0) addPoint(frames - 1);
        path.frameSpacing = step;
        // Has to run while the control points still lie on the captured path, before any of them
        // moves.
        path.storeFigureOffsets();
        path.applyToFigure();
        height = restHeight(figure);
        // Taken after the first apply but before any edit, as the reference for how the ankle
        // turned in the capture.
        original = poses(figure);
        // Built in the pose's own node order, so that position i here is also position i in every
        // frame returned by poses().
        index.clear();
        FigurePose pose;
        pose.evaluate(figure, 0);
        for (std::size_t i = 0; i < pose.size(); ++i) index.push_back(&pose.node(i));
    }
    void addPoint(int f) {
        const Vector3& p = figure.root->data.positions[f];
        // The size is read before the new element exists, so names run 3, 4, 5 and so on.
        points.emplace_back(ControlPoint::PathPoint, p.x, p.y, p.z, 5, 3 + static_cast<int>(points.size()));
        path.addPoint(points.back());
    }
    // The middle point moved sideways by a tenth of the path's length.
    void editPath() {
        // Measured from the figure's placement track, so the size of the edit scales with the
        // clip.
        double length = 0;
        for (int k = 1; k < figure.numFrames; ++k)
            length += figure.placementTrack[k].minus(figure.placementTrack[k - 1]).length();
        ControlPoint& middle = *std::next(points.begin(), static_cast<long>(points.size() / 2));
        middle.setPosition(middle.getX() + length / 10, middle.getY(), middle.getZ());
    }
    // Returns index.size() for a node that is not in the pose, which is not a valid position in
    // the tables.
    std::size_t indexOf(const BVHNode* node) const {
        return static_cast<std::size_t>(std::find(index.begin(), index.end(), node) - index.begin());
    }
    // The nodes of the legs' hip subtrees, which the planting may move.
    std::set<std::size_t> legNodes() const {
        // Climbs from every node to the root and keeps those that meet a hip on the way. The climb
        // starts at the node itself, so the hips are included.
        std::set<std::size_t> nodes;
        for (const FootChain& foot : findFeet(figure))
            for (std::size_t i = 0; i < index.size(); ++i)
                for (const BVHNode* n = index[i]; n; n = n->parent)
                    if (n == foot.hip) nodes.insert(i);
        return nodes;
    }

    BVHFigure figure;
    PathEdit path{figure};
    // A list, because its elements keep their addresses as more are added. The path goes on using
    // the points it was given: editPath moves one here and the next apply follows it.
    std::list<ControlPoint> points;
    double height = 0;
    std::vector<std::vector<RigidTransform>> original;
    std::vector<const BVHNode*> index;
};

// After an edit, each plant holds its foot where the re-lay put it at the
// middle of the run, with the ankle turning as it did in the capture; no
// bone changes length and nothing outside the legs moves from the re-lay.
TEST_F(FootPlantingTest, PlantsHoldTheFeetAndTouchNothingElse) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    load(cmu_131_01Path);
    editPath();
    // Set before the re-lay is recorded, so that planting is the only difference between relaid
    // and planted.
    path.setKeepSpeed(true);
    path.applyToFigure();
    const auto relaid = poses(figure);
    path.setKeepFeetPlanted(true);
    path.applyToFigure();
    const auto planted = poses(figure);

    // A plant names its foot by position in this list, so the order of findFeet matters.
    const std::vector<FootChain> feet = findFeet(figure);
    // Without enough plants the loop below would pass while checking little or nothing.
    ASSERT_GT(path.plants().plants().size(), 6u);
    for (const FootPlanting::Plant& plant : path.plants().plants()) {
        const std::size_t point = indexOf(feet[plant.foot].point), ankle = indexOf(feet[plant.foot].ankle);
        // The middle frame is the anchor: there the planted foot must agree with the re-lay, and
        // the other frames of the run are held to that spot.
        const int middle = plant.run.middle();
        EXPECT_LT(planted[middle][point].origin().minus(relaid[middle][point].origin()).length(), 1e-9 * height);
        for (int k = plant.run.first; k <= plant.run.last; ++k) {
            ASSERT_LT(planted[k][point].origin().minus(plant.position).length(), 1e-6 * height) << "frame " << k;
            // Both rotations are taken against the run's middle frame. The edit may give the whole
            // foot a new heading, which cancels out, and only the turning within the contact is
            // compared.
            const Rotation3 turned = relative(planted[k][ankle], planted[middle][ankle]);
            const Rotation3 captured = relative(original[k][ankle], original[middle][ankle]);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) ASSERT_NEAR(turned.m[i][j], captured.m[i][j], 1e-9) << "frame " << k;
        }
    }
    const std::set<std::size_t> legs = legNodes();
    double largestLegChange = 0;
    for (int k = 0; k < figure.numFrames; ++k)
        for (std::size_t i = 0; i < index.size(); ++i) {
            if (index[i]->parent) {
                // A joint's distance from its parent must equal the length of its fixed offset, so
                // a leg may bend but not stretch. The root has no parent and is skipped.
                const double bone = distance(planted[k][i], planted[k][indexOf(index[i]->parent)]);
                ASSERT_NEAR(bone, index[i]->offset.length(), 1e-9 * height) << "frame " << k << " node " << i;
            }
            if (legs.count(i))
                largestLegChange = std::max(largestLegChange, distance(planted[k][i], relaid[k][i]));
            else
                ASSERT_LT(distance(planted[k][i], relaid[k][i]), 1e-9 * height) << "frame " << k << " node " << i;
        }
    // Guards against an empty success: if planting did nothing, the checks on bones and on the
    // other nodes would still hold.
    EXPECT_GT(largestLegChange, 0.01 * height);
}

// Off puts every captured angle back; the skate of the re-laid clip falls
// to what the unedited clip had or less.
TEST_F(FootPlantingTest, OffRestoresTheCapturedAnglesAndOnCutsTheSkate) {
    REQUIRE_SHARED_BVH(figure8_walk);
    load(figure8_walkPath);
    const std::vector<FootChain> feet = findFeet(figure);
    // Contacts are found once, on the unedited clip, and reused for every measurement, so all
    // three skate figures cover the same frames.
    std::vector<std::vector<ContactRun>> runs;
    const auto tracks = footTracks(figure, feet);
    for (const auto& track : tracks) runs.push_back(findContacts(track, figure.frameTime, height));
    // Reads the foot tracks afresh on each call, so the result describes the figure as it stands
    // at that moment.
    auto skate = [&] {
        SkateSum sum;
        const auto now = footTracks(figure, feet);
        for (std::size_t f = 0; f < feet.size(); ++f) sum.add(measureSkate(now[f], runs[f]));
        return sum.percentOf(height);
    };
    const double unedited = skate();
    // Flattened by foot, then joint, then frame. The check at the end walks the same order with a
    // single counter, so both loops must change together.
    std::vector<Vector3> angles;
    for (const FootChain& foot : feet)
        for (const BVHNode* joint : {foot.hip, foot.knee, foot.ankle})
            angles.insert(angles.end(), joint->data.rotations.begin(), joint->data.rotations.end());
    editPath();
    path.applyToFigure();
    const double plain = skate();
    path.setKeepFeetPlanted(true);
    path.applyToFigure();
    const double planted = skate();
    path.setKeepFeetPlanted(false);
    path.applyToFigure();

    // The edit must at least double the skate, or there would be nothing to cure. If the unedited
    // clip had 1 percent, the plain re-lay must exceed 2 and the planted one stay under 1.1.
    EXPECT_GT(plain, 2 * unedited);
    EXPECT_LT(planted, 1.1 * unedited);
    std::size_t n = 0;
    for (const FootChain& foot : feet)
        for (const BVHNode* joint : {foot.hip, foot.knee, foot.ankle})
            for (const Vector3& a : joint->data.rotations) {
                const Vector3& b = angles[n++];
                // Exact comparison: the captured angles must come back themselves, not a close
                // recomputation of them.
                ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << joint->name;
            }
}

}  // namespace
