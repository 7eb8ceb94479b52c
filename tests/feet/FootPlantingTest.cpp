// Planted feet stay where the re-lay put them, nothing else moves, and turning it off restores.
#include "feet/FootPlanting.h"

#include "JointSkate.h"
#include "PathEdits.h"
#include "SharedData.h"
#include "TranslatingJoints.h"
#include "motion/BVHFigure.h"
#include "motion/FigurePose.h"
#include "feet/FootContacts.h"
#include "path/ControlPoint.h"
#include "path/PathEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <list>
#include <set>
#include <vector>

using namespace kestrune;

namespace {

// Every node's world transform at every frame.
std::vector<std::vector<RigidTransform>> poses(const BVHFigure& figure) {
    std::vector<std::vector<RigidTransform>> all;
    FigurePose pose;
    for (int k = 0; k < figure.numFrames; ++k) {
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
    Rotation3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = b.r[3 * i] * a.r[3 * j] + b.r[3 * i + 1] * a.r[3 * j + 1] + b.r[3 * i + 2] * a.r[3 * j + 2];
    return r;
}

// The normal of a leg's bend plane, which tells the side the knee bends to.
Vec3 bendNormal(const std::vector<RigidTransform>& pose, std::size_t hip, std::size_t knee, std::size_t ankle) {
    const Vec3 h(pose[hip].origin());
    return (Vec3(pose[knee].origin()) - h).cross(Vec3(pose[ankle].origin()) - h);
}

// The rotation a b^T that turns b's axes onto a's.
Rotation3 turnFrom(const RigidTransform& b, const RigidTransform& a) {
    Rotation3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = a.r[i] * b.r[j] + a.r[3 + i] * b.r[3 + j] + a.r[6 + i] * b.r[6 + j];
    return r;
}

class FootPlantingTest : public ::testing::Test {
protected:
    // With stretchedLegs, every knee and ankle gets translation samples that
    // lengthen and shorten its bone by up to 5 %, differently at every frame.
    void load(const std::string& file, bool stretchedLegs = false) {
        ASSERT_EQ(figure.readFile(file), 0);
        if (stretchedLegs) {
            for (const FootChain& foot : findFeet(figure))
                for (const BVHNode* joint : {foot.knee, foot.ankle}) {
                    const Vector3 bone = joint->offset;
                    addTranslationChannels(*const_cast<BVHNode*>(joint), figure.numFrames,
                                           [&](int k) { return bone.scaled(0.05 * std::sin(k / 11.0 + bone.y)); });
                }
        }
        const int frames = figure.numFrames, step = std::max(frames / 9, 1);
        for (int f = 0; f < frames; f += step) addPoint(f);
        if ((frames - 1) % step != 0) addPoint(frames - 1);
        path.frameSpacing = step;
        path.storeFigureOffsets();
        path.applyToFigure();
        height = restHeight(figure);
        original = poses(figure);
        index.clear();
        FigurePose pose;
        pose.evaluate(figure, 0);
        for (std::size_t i = 0; i < pose.size(); ++i) index.push_back(&pose.node(i));
    }
    void addPoint(int f) {
        const Vector3& p = figure.root->data.positions[f];
        points.emplace_back(ControlPoint::PathPoint, p.x, p.y, p.z, 5, 3 + static_cast<int>(points.size()));
        path.addPoint(points.back());
    }
    // The middle point moved sideways by a tenth of the path's length.
    void editPath() {
        double length = 0;
        for (int k = 1; k < figure.numFrames; ++k)
            length += figure.placementTrack[k].minus(figure.placementTrack[k - 1]).length();
        ControlPoint& middle = *std::next(points.begin(), static_cast<long>(points.size() / 2));
        middle.setPosition(middle.getX() + length / 10, middle.getY(), middle.getZ());
    }
    // The farthest any ankle, ball or tip of a stance stands from where its
    // captured motion, moved rigidly as at the stance's middle frame, puts it.
    double largestMiss(const std::vector<std::vector<RigidTransform>>& planted) const {
        const std::vector<FootChain> feet = findFeet(figure);
        double miss = 0;
        for (const FootPlanting::Plant& plant : path.plants().plants()) {
            const std::size_t ankle = indexOf(feet[plant.foot].ankle), point = indexOf(feet[plant.foot].point);
            const std::size_t ball = indexOf(feet[plant.foot].point->parent);
            const int middle = plant.run.middle();
            const Rotation3 turn = turnFrom(original[middle][ankle], planted[middle][ankle]);
            const Vec3 shift = Vec3(planted[middle][ankle].origin()) - turn.apply(Vec3(original[middle][ankle].origin()));
            for (int k = plant.run.first; k <= plant.run.last; ++k)
                for (std::size_t j : {ankle, ball, point}) {
                    const Vector3 moved = (turn.apply(Vec3(original[k][j].origin())) + shift).toVector3();
                    miss = std::max(miss, planted[k][j].origin().minus(moved).length());
                }
        }
        return miss;
    }
    std::size_t indexOf(const BVHNode* node) const {
        return static_cast<std::size_t>(std::find(index.begin(), index.end(), node) - index.begin());
    }
    // The nodes of the legs' hip subtrees, which the planting may move.
    std::set<std::size_t> legNodes() const {
        std::set<std::size_t> nodes;
        for (const FootChain& foot : findFeet(figure))
            for (std::size_t i = 0; i < index.size(); ++i)
                for (const BVHNode* n = index[i]; n; n = n->parent)
                    if (n == foot.hip) nodes.insert(i);
        return nodes;
    }

    BVHFigure figure;
    PathEdit path{figure};
    std::list<ControlPoint> points;
    double height = 0;
    std::vector<std::vector<RigidTransform>> original;
    std::vector<const BVHNode*> index;
};

// After an edit, each plant moves the foot's captured motion over its
// stance rigidly, by the turn and shift that put the ankle where the re-lay
// put it at the stance's middle frame: ankle, ball and tip follow the
// captured roll, the ankle turning as it did in the capture. No bone
// changes length and nothing outside the legs moves from the re-lay but by
// the root's small moves towards feet out of reach.
TEST_F(FootPlantingTest, PlantsHoldTheFeetAndTouchNothingElse) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    load(cmu_131_01Path);
    editPath();
    path.setKeepSpeed(true);
    path.applyToFigure();
    const auto relaid = poses(figure);
    path.setKeepFeetPlanted(true);
    path.applyToFigure();
    const auto planted = poses(figure);

    const std::vector<FootChain> feet = findFeet(figure);
    // How far a node moved from the re-lay, less the root's move (the root
    // moves only where a held ankle is out of reach, and only a little).
    const auto movedFromRoot = [&](int k, std::size_t i) {
        const Vector3 root = planted[k][0].origin().minus(relaid[k][0].origin());
        return planted[k][i].origin().minus(relaid[k][i].origin()).minus(root).length();
    };
    ASSERT_GT(path.plants().plants().size(), 6u);
    EXPECT_LT(largestMiss(planted), 1e-6 * height);
    for (const FootPlanting::Plant& plant : path.plants().plants()) {
        const std::size_t hip = indexOf(feet[plant.foot].hip), knee = indexOf(feet[plant.foot].knee);
        const std::size_t ankle = indexOf(feet[plant.foot].ankle);
        const int middle = plant.run.middle();
        EXPECT_LT(planted[middle][ankle].origin().minus(relaid[middle][ankle].origin()).length(), 1e-9 * height);
        for (int k = plant.run.first; k <= plant.run.last; ++k) {
            // The knee stays on the captured knee's side: a knee bent the
            // other way in its bend plane still puts the ankle on target.
            ASSERT_GT(bendNormal(planted[k], hip, knee, ankle).dot(bendNormal(relaid[k], hip, knee, ankle)), 0.0)
                << "frame " << k;
            const Rotation3 turned = relative(planted[k][ankle], planted[middle][ankle]);
            const Rotation3 captured = relative(original[k][ankle], original[middle][ankle]);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) ASSERT_NEAR(turned.m[i][j], captured.m[i][j], 1e-9) << "frame " << k;
        }
    }
    const std::set<std::size_t> legs = legNodes();
    double largestLegChange = 0;
    for (int k = 0; k < figure.numFrames; ++k) {
        for (std::size_t i = 0; i < index.size(); ++i) {
            if (index[i]->parent) {
                const double bone = distance(planted[k][i], planted[k][indexOf(index[i]->parent)]);
                ASSERT_NEAR(bone, index[i]->offset.length(), 1e-9 * height) << "frame " << k << " node " << i;
            }
            if (legs.count(i))
                largestLegChange = std::max(largestLegChange, movedFromRoot(k, i));
            else
                ASSERT_LT(movedFromRoot(k, i), 1e-9 * height) << "frame " << k << " node " << i;
        }
        ASSERT_LT(distance(planted[k][0], relaid[k][0]), 0.05 * height) << "frame " << k;
    }
    EXPECT_GT(largestLegChange, 0.01 * height);
}

// Knees and ankles whose translation samples stretch their bones: the plants
// hold the feet all the same, each bone as long as its frame's translation
// makes it.
TEST_F(FootPlantingTest, LegsWhoseJointsTranslateArePlantedAsWell) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    load(cmu_131_01Path, true);
    editPath();
    path.setKeepFeetPlanted(true);
    path.applyToFigure();
    const auto planted = poses(figure);
    ASSERT_GT(path.plants().plants().size(), 6u);
    EXPECT_LT(largestMiss(planted), 1e-6 * height);
    for (int k = 0; k < figure.numFrames; ++k)
        for (std::size_t i = 1; i < index.size(); ++i)
            ASSERT_NEAR(distance(planted[k][i], planted[k][indexOf(index[i]->parent)]),
                        index[i]->translationAt(k).length(), 1e-9 * height)
                << "frame " << k << " node " << i;
}

// On the figure eight, the standard edit leaves held feet beyond the legs'
// reach: the root lowers and shifts smoothly towards them until every held
// foot follows its captured motion, and no bone changes length.
TEST_F(FootPlantingTest, TheRootMovesToReachFeetOutOfReach) {
    REQUIRE_SHARED_BVH(figure8_walk);
    load(figure8_walkPath);
    kestrune::editPath(figure, points, PathEditKind::SideQuarter);
    path.setKeepSpeed(true);
    path.applyToFigure();
    const auto relaid = poses(figure);
    path.setKeepFeetPlanted(true);
    path.applyToFigure();
    const auto planted = poses(figure);

    // The root stops moving once every ankle is within a small share of
    // its leg's length of reach: a foot may miss by a ten-thousandth of H.
    EXPECT_LT(largestMiss(planted), 1e-4 * height);
    double largestMove = 0, largestStep = 0;
    for (int k = 0; k < figure.numFrames; ++k) {
        const Vector3 move = planted[k][0].origin().minus(relaid[k][0].origin());
        largestMove = std::max(largestMove, move.length());
        if (k > 0)
            largestStep = std::max(largestStep, move.minus(planted[k - 1][0].origin().minus(relaid[k - 1][0].origin())).length());
        for (std::size_t i = 1; i < index.size(); ++i)
            ASSERT_NEAR(distance(planted[k][i], planted[k][indexOf(index[i]->parent)]), index[i]->offset.length(), 1e-9 * height);
    }
    EXPECT_GT(largestMove, 0.005 * height);
    EXPECT_LT(largestStep, 0.2 * largestMove);
}

// Off puts every captured angle back; on, no ankle, ball or tip slides more
// over its contact frames than in the unedited clip, where the plain re-lay
// slides.
TEST_F(FootPlantingTest, OffRestoresTheCapturedAnglesAndOnKeepsTheSkate) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    load(cmu_131_01Path);
    const std::vector<FootChain> feet = findFeet(figure);
    const std::vector<SkateJoint> joints = skateJoints(figure);
    const double h = skateHeight(figure);
    const auto contacts = skateContacts(jointFrames(figure), joints, figure.frameTime, h);
    const std::vector<double> unedited = skatePercent(jointFrames(figure), joints, contacts, h);
    std::vector<Vector3> angles;
    for (const FootChain& foot : feet)
        for (const BVHNode* joint : {foot.hip, foot.knee, foot.ankle})
            angles.insert(angles.end(), joint->data.rotations.begin(), joint->data.rotations.end());
    editPath();
    path.applyToFigure();
    const std::vector<double> plain = skatePercent(jointFrames(figure), joints, contacts, h);
    path.setKeepFeetPlanted(true);
    path.applyToFigure();
    const std::vector<double> planted = skatePercent(jointFrames(figure), joints, contacts, h);
    path.setKeepFeetPlanted(false);
    path.applyToFigure();

    ASSERT_EQ(joints.size(), 6u);
    EXPECT_GT(*std::max_element(plain.begin(), plain.end()), 2 * *std::max_element(unedited.begin(), unedited.end()));
    for (std::size_t j = 0; j < joints.size(); ++j) EXPECT_LE(planted[j], 1.01 * unedited[j]) << joints[j].label;
    std::size_t n = 0;
    for (const FootChain& foot : feet)
        for (const BVHNode* joint : {foot.hip, foot.knee, foot.ankle})
            for (const Vector3& a : joint->data.rotations) {
                const Vector3& b = angles[n++];
                ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << joint->name;
            }
}

}  // namespace
