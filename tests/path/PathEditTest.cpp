// The B-spline path's segments, the frames it gives each sample, the yaw, and Keep Speed's re-lay.
#include "path/PathEdit.h"

#include "SampledPath.h"
#include "SharedData.h"
#include "motion/BVHFigure.h"
#include "motion/FigurePose.h"
#include "motion/RootTurn.h"
#include "path/ControlPoint.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <vector>

using namespace kestrune;

namespace {

void expectNear(const Vector3& a, const Vector3& b, double tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

bool same(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

Vector3 weighted(const Vector3 g[4], const double w[4], double divisor) {
    Vector3 sum;
    for (int j = 0; j < 4; ++j) sum = sum.plus(g[j].scaled(w[j]));
    return sum.scaled(1.0 / divisor);
}

// The open uniform cubic B-spline through p, written out: segment i blends
// p[i - 1] .. p[i + 2] with (1 - t)^3, 3t^3 - 6t^2 + 4, -3t^3 + 3t^2 + 3t + 1
// and t^3 (over 6); beyond the ends lie the mirror images 2 p[0] - p[1] and
// 2 p[n - 1] - p[n - 2].
Vector3 bSpline(const std::vector<Vector3>& p, int segment, double t) {
    const int n = static_cast<int>(p.size());
    auto at = [&](int i) {
        if (i < 0) return p[0].scaled(2).minus(p[1]);
        if (i >= n) return p[n - 1].scaled(2).minus(p[n - 2]);
        return p[i];
    };
    const double u = 1 - t;
    const double w[4] = {u * u * u, 3 * t * t * t - 6 * t * t + 4, -3 * t * t * t + 3 * t * t + 3 * t + 1, t * t * t};
    const Vector3 g[4] = {at(segment - 1), at(segment), at(segment + 1), at(segment + 2)};
    return weighted(g, w, 6);
}

// Heading of a direction in degrees, from +z towards +x. The motion code's
// degrees (180 / 3.1415927 per radian) differ from these in the eighth digit.
double headingDegrees(const Vector3& v) { return std::atan2(v.x, v.z) * 180 / 3.141592653589793; }
constexpr double kDegreesTolerance = 1e-5;

// A wandering root trajectory: frame f at (40 sin(f/30), 1 + 0.1 cos(f/7), 0.5 f).
Vector3 wander(int f) { return {40 * std::sin(f / 30.0), 1 + 0.1 * std::cos(f / 7.0), 0.5 * f}; }

// A figure with a bare root: `samples` translation samples (none means a root
// without translation channels) and tracks for `frames` frames.
void makeFigure(BVHFigure& figure, int frames, int samples) {
    figure.root = std::make_unique<BVHNode>();
    for (int f = 0; f < samples; ++f) figure.root->data.positions.push_back(wander(f));
    figure.root->data.hasPositions = samples > 0;
    figure.root->data.numFrames = frames;
    figure.numFrames = frames;
    figure.resizeTracks(frames);
}

// Segment and parameter of the curve sample a frame receives.
struct Slot {
    int segment;
    double t;
    int j;
};
Slot slotOf(int frame, int frameSpacing) {
    const int j = 2 * (frame % (frameSpacing + 1));
    return {frame / (frameSpacing + 1), static_cast<double>(j) / (2 * frameSpacing), j};
}

class PathEditTest : public ::testing::Test {
protected:
    void addPoints(const std::vector<Vector3>& positions) {
        for (const Vector3& p : positions) {
            points.emplace_back(ControlPoint::PathPoint, p.x, p.y, p.z, 5, 3 + static_cast<int>(points.size()));
            path.addPoint(points.back());
        }
    }
    Vector3 pointAt(int i) const { return path.point(i).getPosition(); }
    // Where the control points are now, in order.
    std::vector<Vector3> positions() const {
        std::vector<Vector3> result;
        for (const ControlPoint& p : points) result.push_back(p.getPosition());
        return result;
    }
    // The curve sample frame k receives.
    Vector3 placementOf(int k) const {
        const Slot s = slotOf(k, path.frameSpacing);
        return bSpline(positions(), s.segment, s.t);
    }
    // The tangent the walk gives frame k: the difference quotient towards the
    // next sample of the frame's segment.
    Vector3 tangentOf(int k) const {
        const int samples = 2 * path.frameSpacing;
        const Slot s = slotOf(k, path.frameSpacing);
        const Vector3 p = bSpline(positions(), s.segment, s.t);
        const Vector3 q = bSpline(positions(), s.segment, static_cast<double>(s.j + 1) / samples);
        return q.minus(p).scaled(samples);
    }

    BVHFigure figure;
    PathEdit path{figure};
    std::list<ControlPoint> points;
};

TEST_F(PathEditTest, FourPointsGiveTheThreeSegmentsWithPhantomEnds) {
    addPoints({{0, 0, 0}, {3, 1, 0}, {5, -2, 4}, {9, 0, 1}});
    const Vector3 p[4] = {pointAt(0), pointAt(1), pointAt(2), pointAt(3)};
    const Vector3 a = p[0].scaled(2).minus(p[1]);
    const Vector3 b = p[3].scaled(2).minus(p[2]);
    const Vector3 segments[3][4] = {{a, p[0], p[1], p[2]}, {p[0], p[1], p[2], p[3]}, {p[1], p[2], p[3], b}};
    const double start[4] = {1, 4, 1, 0}, end[4] = {0, 1, 4, 1}, middle[4] = {1, 23, 23, 1};

    ASSERT_EQ(path.numSegments(), 3);
    for (int i = 0; i < 3; ++i) {
        const std::string what = "segment " + std::to_string(i);
        expectNear(path.curvePoint(i, 0.0), weighted(segments[i], start, 6), 1e-12, what + " start");
        expectNear(path.curvePoint(i, 1.0), weighted(segments[i], end, 6), 1e-12, what + " end");
        expectNear(path.curvePoint(i, 0.5), weighted(segments[i], middle, 48), 1e-12, what + " middle");
        expectNear(path.curvePoint(i, 0.3), bSpline({p[0], p[1], p[2], p[3]}, i, 0.3), 1e-12, what + " at 0.3");
    }
    expectNear(path.curvePoint(0, 0.0), p[0], 1e-12, "start of the curve");
    expectNear(path.curvePoint(2, 1.0), p[3], 1e-12, "end of the curve");
}

TEST_F(PathEditTest, LongerCurvesRunFromFirstToLastPointThroughJoinedSegments) {
    for (int f = 0; f < 9; ++f) addPoints({wander(37 * f)});
    addPoints({wander(300)});  // a coincident pair is allowed
    const int n = path.numPoints();
    ASSERT_EQ(path.numSegments(), n - 1);
    expectNear(path.curvePoint(0, 0.0), pointAt(0), 1e-12, "start");
    expectNear(path.curvePoint(n - 2, 1.0), pointAt(n - 1), 1e-12, "end");
    const double start[4] = {1, 4, 1, 0};
    for (int i = 1; i < n - 2; ++i) {
        const Vector3 g[4] = {pointAt(i - 1), pointAt(i), pointAt(i + 1), pointAt(i + 2)};
        expectNear(path.curvePoint(i, 0.0), weighted(g, start, 6), 1e-12, "start of " + std::to_string(i));
    }
    for (int i = 0; i + 1 < n - 1; ++i)
        expectNear(path.curvePoint(i, 1.0), path.curvePoint(i + 1, 0.0), 1e-12, "joint " + std::to_string(i));
}

TEST_F(PathEditTest, ThreeOrFewerPointsStoreAndApplyNothing) {
    makeFigure(figure, 30, 30);
    const Vector3 marker(7, 8, 9);
    for (auto* track : {&figure.offsetTrack, &figure.headingTrack, &figure.yawTrack, &figure.placementTrack})
        track->assign(30, marker);
    for (int n = 0; n <= 3; ++n) {
        if (n > 0) addPoints({wander(10 * n)});
        EXPECT_EQ(path.numSegments(), 0);
        path.storeFigureOffsets();
        path.applyToFigure();
        for (auto* track : {&figure.offsetTrack, &figure.headingTrack, &figure.yawTrack, &figure.placementTrack})
            for (const Vector3& v : *track) EXPECT_TRUE(same(v, marker)) << n << " points";
    }
}

// 101 frames sampled for 10 control points: step 11, 11 points, 10 segments
// of 12 frames each, of which only the first 101 frame slots are used.
TEST_F(PathEditTest, FramesFollowTheSegmentsAndParametersOfTheWalk) {
    makeFigure(figure, 101, 101);
    samplePath(figure, 10, points, path);
    ASSERT_EQ(path.numPoints(), 11);
    ASSERT_EQ(path.frameSpacing, 11);

    path.storeFigureOffsets();
    path.applyToFigure();

    for (int k = 0; k < 101; ++k) {
        const std::string what = "frame " + std::to_string(k);
        const Vector3 p = placementOf(k);
        expectNear(figure.placementTrack[k], p, 1e-9, what + " placement");
        expectNear(figure.headingTrack[k], tangentOf(k), 1e-9, what + " heading");
        expectNear(figure.offsetTrack[k], figure.root->data.positions[k].minus(p), 1e-9, what + " offset");
        EXPECT_EQ(figure.yawTrack[k].y, 0.0) << what;
    }
    // The joint of segments 0 and 1 goes to frames 11 and 12; frame 100 lies
    // in segment 8 at t = 4/11.
    const std::vector<Vector3> p = positions();
    expectNear(figure.placementTrack[11], bSpline(p, 0, 1.0), 1e-9, "end of segment 0");
    expectNear(figure.placementTrack[12], bSpline(p, 1, 0.0), 1e-9, "start of segment 1");
    expectNear(figure.placementTrack[100], bSpline(p, 8, 4.0 / 11.0), 1e-9, "frame 100");
}

// The yaw is the new tangent's heading minus the reference tangent's, also
// for reference tangents written after the last store.
TEST_F(PathEditTest, YawIsTheChangeOfHeadingFromTheReferenceTangent) {
    makeFigure(figure, 101, 101);
    samplePath(figure, 10, points, path);
    path.storeFigureOffsets();
    std::vector<Vector3> references;
    for (int k = 0; k < 101; ++k) references.push_back(k < 10 ? Vector3(1, 0, -k) : tangentOf(k));
    for (int k = 0; k < 10; ++k) figure.headingTrack[k] = references[k];
    ControlPoint& moved = *std::next(points.begin(), 5);
    moved.setPosition(moved.getX() - 25, moved.getY() + 3, moved.getZ() + 10);

    path.applyToFigure();

    for (int k = 0; k < 101; ++k)
        EXPECT_NEAR(figure.yawTrack[k].y, headingDegrees(tangentOf(k)) - headingDegrees(references[k]),
                    kDegreesTolerance)
            << "frame " << k;
}

// A path heading 170 degrees mirrored to -170 turns every frame by -340.
TEST_F(PathEditTest, YawIsNotWrappedIntoAHalfTurn) {
    makeFigure(figure, 40, 40);
    const double radians = 170 * 3.141592653589793 / 180;
    for (int i = 0; i < 5; ++i) addPoints({{10 * i * std::sin(radians), 0, 10 * i * std::cos(radians)}});
    path.frameSpacing = 10;
    path.storeFigureOffsets();
    for (ControlPoint& p : points) p.setPosition(-p.getX(), p.getY(), p.getZ());

    path.applyToFigure();

    for (int k = 0; k < 40; ++k) EXPECT_NEAR(figure.yawTrack[k].y, -340.0, 1e-4) << "frame " << k;
}

struct MissingDataCase {
    const char* name;
    bool hasRoot;
    int samples;
};

class PathEditMissingDataTest : public PathEditTest, public ::testing::WithParamInterface<MissingDataCase> {};

// Frames are declared for 101 frames but the root has samples for fewer.
TEST_P(PathEditMissingDataTest, FramesWithoutRootSamplesAreNeverAssigned) {
    const MissingDataCase c = GetParam();
    makeFigure(figure, 101, c.samples);
    for (int i = 0; i <= 10; ++i) addPoints({wander(10 * i)});
    path.frameSpacing = 11;
    if (!c.hasRoot) figure.root.reset();
    const Vector3 marker(7, 8, 9);
    for (auto* track : {&figure.offsetTrack, &figure.headingTrack, &figure.yawTrack, &figure.placementTrack})
        track->assign(101, marker);

    path.storeFigureOffsets();
    path.applyToFigure();

    const int assigned = c.hasRoot ? c.samples : 0;
    for (int k = 0; k < 101; ++k) {
        const bool untouched = same(figure.placementTrack[k], marker) && same(figure.offsetTrack[k], marker) &&
                               same(figure.headingTrack[k], marker) && same(figure.yawTrack[k], marker);
        EXPECT_EQ(untouched, k >= assigned) << "frame " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Roots, PathEditMissingDataTest,
                         ::testing::Values(MissingDataCase{"FewerSamplesThanFrames", true, 60},
                                           MissingDataCase{"NoTranslationChannels", true, 0},
                                           MissingDataCase{"NoRoot", false, 101}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// The walk on a real capture, with its path sampled as a load samples it.
class PathEditCaptureTest : public PathEditTest {
protected:
    void load(const std::string& file) {
        ASSERT_EQ(figure.readFile(file), 0);
        ASSERT_TRUE(figure.root);
        samplePath(figure, 10, points, path);
        path.storeFigureOffsets();
        path.applyToFigure();
    }
    int frames() const { return figure.numFrames; }
};

TEST_F(PathEditCaptureTest, StoreThenApplyOnTheSameCurveKeepsTheLoadedMotion) {
    REQUIRE_SHARED_BVH(figure8_walk);
    load(figure8_walkPath);
    ASSERT_EQ(static_cast<int>(figure.root->data.positions.size()), frames());
    for (int k = 0; k < frames(); ++k) {
        expectNear(figure.getRootPosition(k), figure.root->data.positions[k], 1e-9, "frame " + std::to_string(k));
        EXPECT_EQ(figure.yawTrack[k].y, 0.0) << "frame " << k;
    }
}

TEST_F(PathEditCaptureTest, WithoutOffsetsTheRootRunsOnTheCurveSamples) {
    REQUIRE_SHARED_BVH(figure8_walk);
    load(figure8_walkPath);
    figure.setAdjustOffsets(false);
    for (int k = 0; k < frames(); ++k)
        expectNear(figure.getRootPosition(k), placementOf(k), 1e-9, "frame " + std::to_string(k));
}

// Point m steers segments m - 2 to m + 1. Their frames move, except the first
// frame of segment m - 2 and the last of segment m + 1, where the point has no
// weight (the last one only up to rounding); every other frame keeps its place
// exactly and a yaw of 0.
TEST_F(PathEditCaptureTest, MovingOnePointMovesOnlyTheFramesOfTheSegmentsItSteers) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    load(cmu_131_01Path);
    std::vector<Vector3> before;
    for (int k = 0; k < frames(); ++k) before.push_back(figure.getRootPosition(k));
    const int m = 4;
    ControlPoint& moved = *std::next(points.begin(), m);
    moved.setPosition(moved.getX() + 30, moved.getY(), moved.getZ() - 20);

    path.applyToFigure();

    const int spacing = path.frameSpacing;
    for (int k = 0; k < frames(); ++k) {
        const Slot s = slotOf(k, spacing);
        const Vector3 now = figure.getRootPosition(k);
        const std::string what = "frame " + std::to_string(k) + " segment " + std::to_string(s.segment);
        if (s.segment < m - 2 || s.segment > m + 1) {
            EXPECT_TRUE(same(now, before[k])) << what;
            EXPECT_EQ(figure.yawTrack[k].y, 0.0) << what;
        } else if ((s.segment == m - 2 && s.j == 0) || (s.segment == m + 1 && s.j == 2 * spacing)) {
            EXPECT_LE(now.minus(before[k]).length(), 1e-9) << what;
        } else {
            EXPECT_GT(now.minus(before[k]).length(), 1e-9) << what;
        }
    }
    // A frame in the middle of the point's own segment turns with the path.
    const int middle = m * (spacing + 1) + spacing / 2;
    EXPECT_GT(std::fabs(figure.yawTrack[middle].y), 1e-3);
}

// Keep Speed: the same captures re-laid by distance along the path.
class KeepSpeedTest : public PathEditCaptureTest {
protected:
    // The place on the curve frame k was carried to: its placement without
    // the shift that turns the figure about its root joint (none where the
    // frame is not turned).
    Vector3 curvePlace(int k) const {
        const Vector3 pivot(figure.root->offset.x, 0, figure.root->offset.z);
        return figure.placementTrack[k].plus(turnAboutY(pivot, figure.yawTrack[k].y)).minus(pivot);
    }
    // The distance along the drawn path (the curve places' polyline) to each frame.
    std::vector<double> travelled() const {
        std::vector<double> d{0.0};
        for (int k = 1; k < frames(); ++k) d.push_back(d.back() + curvePlace(k).minus(curvePlace(k - 1)).length());
        return d;
    }
    // The middle control point moved sideways by a quarter of the path's length.
    void editMiddlePoint() {
        const int m = path.numPoints() / 2;
        const Vector3 along = pointAt(m + 1).minus(pointAt(m - 1));
        const Vector3 side = Vector3(along.z, 0, -along.x).scaled(1 / along.length());
        ControlPoint& middle = *std::next(points.begin(), m);
        const Vector3 moved = middle.getPosition().plus(side.scaled(travelled().back() / 4));
        middle.setPosition(moved.x, moved.y, moved.z);
    }
    // The highest root height in the clip: a yardstick of the figure's size.
    double size() const {
        double top = 0;
        for (const Vector3& p : figure.root->data.positions) top = std::max(top, p.y);
        return top;
    }
};

double headingOf(const Vector3& a, const Vector3& b) { return headingAngle(b.minus(a)); }

double turnBetween(double a, double b) { return std::remainder(a - b, 360.0); }

TEST_F(KeepSpeedTest, OnTheUneditedPathItIsThePlainReLay) {
    for (const char* name : {"figure8_walk.bvh", "cmu_131_01.bvh", "cmu_scaled_131_01.bvh"}) {
        SCOPED_TRACE(name);
        const std::string file = sharedBvh(name);
        if (file.empty()) GTEST_SKIP() << "shared captures not found in " << sharedBvhDir();
        points.clear();
        path.clear();
        load(file);
        std::vector<Vector3> plain;
        for (int k = 0; k < frames(); ++k) plain.push_back(figure.getRootPosition(k));

        path.setKeepSpeed(true);
        path.applyToFigure();

        const double tolerance = 1e-9 * size();
        for (int k = 0; k < frames(); ++k) {
            ASSERT_LE(figure.getRootPosition(k).minus(plain[k]).length(), tolerance) << "frame " << k;
            ASSERT_LE(std::fabs(figure.yawTrack[k].y) * 3.141592653589793 / 180, 1e-9) << "frame " << k;
        }
        path.setKeepSpeed(false);
    }
}

// The frames of the segments the edit left alone stand and turn exactly as
// the plain re-lay puts them; in the changed stretch each step keeps its
// length up to the smooth spread of the stretch's length difference, which
// vanishes at its ends, and each frame is turned with the change of the
// path's direction there, steadied where the root walks slowly. The plain
// re-lay, by contrast, changes the steps far more.
TEST_F(KeepSpeedTest, OnlyTheChangedStretchKeepsItsSpeedTheRestIsThePlainReLay) {
    REQUIRE_SHARED_BVH(figure8_walk);
    load(figure8_walkPath);
    const std::vector<double> before = travelled();
    std::vector<Vector3> beforePlaces;
    for (int k = 0; k < frames(); ++k) beforePlaces.push_back(curvePlace(k));
    editMiddlePoint();
    figure.setAdjustOffsets(false);  // placements on the curve itself
    path.applyToFigure();
    const std::vector<double> plain = travelled();
    const std::vector<Vector3> plainPlaces = figure.placementTrack;
    std::vector<double> plainYaws;
    for (const Vector3& y : figure.yawTrack) plainYaws.push_back(y.y);
    path.setKeepSpeed(true);
    path.applyToFigure();
    const std::vector<double> kept = travelled();

    // The moved point m steers segments m - 2 to m + 1.
    const int m = path.numPoints() / 2, spacing = path.frameSpacing;
    int first = frames(), last = -1;
    for (int k = 0; k < frames(); ++k) {
        const Slot slot = slotOf(k, spacing);
        if (slot.segment < m - 2 || slot.segment > m + 1) {
            ASSERT_TRUE(figure.placementTrack[k].equals(plainPlaces[k])) << "frame " << k;
            ASSERT_EQ(figure.yawTrack[k].y, plainYaws[k]) << "frame " << k;
        } else {
            first = std::min(first, k), last = std::max(last, k);
        }
    }
    ASSERT_LT(first, last);
    const double ratio = (kept[last] - kept[first]) / (before[last] - before[first]);
    double keptChange = 0, plainChange = 0;
    for (int k = first + 1; k <= last; ++k) {
        const double step = before[k] - before[k - 1];
        if (step < 1e-3 * size()) continue;  // two frames on the point segments share
        const double keptRatio = (kept[k] - kept[k - 1]) / step;
        EXPECT_LE(std::fabs(keptRatio - 1), 1.5 * std::fabs(ratio - 1) + 0.01) << "frame " << k;
        if (k < first + 3 || k > last - 2) {
            EXPECT_NEAR(keptRatio, 1.0, 0.05) << "frame " << k;
        }
        keptChange = std::max(keptChange, std::fabs(keptRatio - 1));
        plainChange = std::max(plainChange, std::fabs((plain[k] - plain[k - 1]) / step - 1));
    }
    EXPECT_GT(plainChange, 2 * keptChange);
    // The figure turns with the path, steadier: at the stretch's ends just
    // as the path's direction changed, by less back and forth, and where the
    // path turns most, more than half as far (a quick turn is smoothed over
    // the frames around it).
    double pathTurning = 0, figureTurning = 0, widestPath = 0, widestFigure = 0, lastTurn = 0;
    for (int k = first + 1; k < last; ++k) {
        const double turn = lastTurn + turnBetween(headingOf(curvePlace(k - 1), curvePlace(k + 1)) -
                                                       headingOf(beforePlaces[k - 1], beforePlaces[k + 1]),
                                                   lastTurn);
        const double yaw = turn + turnBetween(figure.yawTrack[k].y, turn);
        if (k < first + 3 || k > last - 3) {
            EXPECT_NEAR(yaw, turn, 1.0) << "frame " << k;
        }
        if (k > first + 1) {
            pathTurning += std::fabs(turn - lastTurn);
            figureTurning += std::fabs(turnBetween(yaw, figure.yawTrack[k - 1].y));
        }
        widestPath = std::max(widestPath, std::fabs(turn));
        widestFigure = std::max(widestFigure, std::fabs(yaw));
        lastTurn = turn;
    }
    EXPECT_LT(figureTurning, pathTurning);
    EXPECT_GT(widestFigure, 0.5 * widestPath);
}

// Each frame's sway offset keeps its direction, as in the plain re-lay,
// even where the figure turns: the root stands at its place on the path
// plus the offset, so it does not swing round the path at a sharp turn.
TEST_F(KeepSpeedTest, OffsetsKeepTheirDirectionAsInThePlainReLay) {
    REQUIRE_SHARED_BVH(figure8_walk);
    load(figure8_walkPath);
    editMiddlePoint();
    path.setKeepSpeed(true);
    figure.setAdjustOffsets(false);
    path.applyToFigure();
    const std::vector<Vector3> onCurve = figure.placementTrack;
    figure.setAdjustOffsets(true);
    path.applyToFigure();
    double largestTurn = 0;
    for (int k = 0; k < frames(); ++k) {
        ASSERT_LE(figure.getRootPosition(k).minus(onCurve[k].plus(figure.offsetTrack[k])).length(), 1e-9 * size())
            << "frame " << k;
        largestTurn = std::max(largestTurn, std::fabs(figure.yawTrack[k].y));
    }
    EXPECT_GT(largestTurn, 20.0);
}

// The root's OFFSET shifts the whole clip; a figure whose OFFSET lies beside
// its path turns about its root joint, so that the joint stands where it
// stands with the OFFSET cleared, shifted by the OFFSET, and a sharp turn
// does not swing it round the path. The plain re-lay turns it about its
// root sample's place instead.
TEST_F(KeepSpeedTest, TheFigureTurnsAboutItsRootJoint) {
    REQUIRE_SHARED_BVH(figure8_walk);
    load(figure8_walkPath);
    editMiddlePoint();
    const Vector3 offset = figure.root->offset;
    ASSERT_GT(std::hypot(offset.x, offset.z), 0.5 * size());
    const auto rootJoints = [&] {
        std::vector<Vector3> joints;
        FigurePose pose;
        for (int k = 0; k < frames(); ++k) {
            pose.evaluate(figure, k);
            joints.push_back(pose.position(0));
        }
        return joints;
    };
    const auto largestSwing = [&](bool keepSpeed) {
        path.setKeepSpeed(keepSpeed);
        figure.root->offset = offset;
        path.applyToFigure();
        const std::vector<Vector3> shifted = rootJoints();
        figure.root->offset = Vector3();
        path.applyToFigure();
        const std::vector<Vector3> cleared = rootJoints();
        double swing = 0;
        for (int k = 0; k < frames(); ++k) swing = std::max(swing, shifted[k].minus(cleared[k]).minus(offset).length());
        return swing;
    };
    EXPECT_LT(largestSwing(true), 1e-9 * size());
    EXPECT_GT(largestSwing(false), 0.5 * size());
}

// Keep Speed moves frames along the path, not up or down it: the root keeps
// its captured height at every frame, as in the plain re-lay, where the
// path's own height (smoothed from the root's) would lift and sink it.
TEST_F(KeepSpeedTest, TheRootKeepsItsCapturedHeight) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    load(cmu_131_01Path);
    editMiddlePoint();
    path.setKeepSpeed(true);
    path.applyToFigure();
    for (int k = 0; k < frames(); ++k)
        ASSERT_NEAR(figure.getRootPosition(k).y, figure.root->data.positions[k].y, 1e-9 * size()) << "frame " << k;
}

// The path shrunk to 60 % about its first point changes every segment: the
// whole clip is the stretch. Its first and last frames stay where the plain
// re-lay puts them, and the root always moves on, slowest in the middle,
// at no less than a tenth of its captured speed.
TEST_F(KeepSpeedTest, AShrunkPathSpreadsItsShorteningSmoothly) {
    REQUIRE_SHARED_BVH(figure8_walk);
    load(figure8_walkPath);
    const std::vector<double> before = travelled();
    const Vector3 first = pointAt(0);
    for (ControlPoint& p : points) {
        const Vector3 q = first.plus(p.getPosition().minus(first).scaled(0.6));
        p.setPosition(q.x, q.y, q.z);
    }
    figure.setAdjustOffsets(false);
    path.applyToFigure();
    const Vector3 plainStart = figure.placementTrack.front(), plainEnd = figure.placementTrack.back();
    path.setKeepSpeed(true);
    path.applyToFigure();
    const std::vector<double> kept = travelled();

    EXPECT_LE(figure.placementTrack.front().minus(plainStart).length(), 1e-6 * size());
    EXPECT_LE(figure.placementTrack.back().minus(plainEnd).length(), 1e-6 * size());
    double slowest = 1e9;
    int slowestFrame = 0;
    for (int k = 1; k < frames(); ++k) {
        const double step = before[k] - before[k - 1];
        if (step < 1e-3 * size()) continue;
        const double ratio = (kept[k] - kept[k - 1]) / step;
        EXPECT_GE(ratio, 0.1) << "frame " << k;
        if (ratio < slowest) slowest = ratio, slowestFrame = k;
    }
    EXPECT_LT(slowest, 0.6);
    EXPECT_GT(slowestFrame, frames() / 4);
    EXPECT_LT(slowestFrame, 3 * frames() / 4);
}

// A long clip's frames are placed in ranges on several threads; each range
// must place its frames exactly as one thread placing them all does.
TEST_F(PathEditTest, KeepSpeedPlacesALongClipOnSeveralThreadsAsOnOne) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one core: nothing to share out";
    makeFigure(figure, 40000, 40000);
    samplePath(figure, 12, points, path);
    path.storeFigureOffsets();
    for (ControlPoint& p : points) p.setPosition(p.getX() + 0.3 * p.getZ(), p.getY(), p.getZ() - 0.2 * p.getX());
    path.setKeepSpeed(true);

    auto relaid = [&](const cpu_set_t& cores) {
        EXPECT_EQ(sched_setaffinity(0, sizeof cores, &cores), 0);
        path.applyToFigure();
        std::vector<double> values;
        for (int k = 0; k < figure.numFrames; ++k) {
            const Vector3& at = figure.placementTrack[k];
            values.insert(values.end(), {at.x, at.y, at.z, figure.yawTrack[k].y});
        }
        return values;
    };
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) {
            CPU_SET(c, &one);
            break;
        }
    const std::vector<double> alone = relaid(one);
    const std::vector<double> shared = relaid(all);
    ASSERT_EQ(alone.size(), shared.size());
    for (std::size_t i = 0; i < alone.size(); ++i) ASSERT_EQ(alone[i], shared[i]) << "value " << i;
}

}  // namespace

// A point moved along the path towards the next one stretches the segment
// before it and shortens the one after. The speed colouring's ratio there is
// the speed the re-laid root really has over the speed it had: measured from
// the placements of consecutive frames before and after the edit.
TEST_F(PathEditCaptureTest, SpeedRatioIsTheReLaidRootsChangeOfSpeed) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    load(cmu_131_01Path);
    const std::vector<Vector3> before = figure.placementTrack;
    const int m = 4;
    ControlPoint& moved = *std::next(points.begin(), m);
    const Vector3 next = std::next(points.begin(), m + 1)->getPosition();
    const Vector3 to = moved.getPosition().plus(next.minus(moved.getPosition()).scaled(0.4));
    moved.setPosition(to.x, to.y, to.z);
    path.applyToFigure();

    const int spacing = path.frameSpacing;
    double fastest = 0, slowest = 1e9;
    for (int k = 0; k + 1 < frames(); ++k) {
        const Slot slot = slotOf(k, spacing);
        if (slot.segment < m - 1 || slot.segment > m || slot.j + 2 > 2 * spacing) continue;
        const double measured = figure.placementTrack[k + 1].minus(figure.placementTrack[k]).length() /
                                before[k + 1].minus(before[k]).length();
        const double middle = (slot.j + 1.0) / (2 * spacing);
        EXPECT_NEAR(path.speedRatio(slot.segment, middle), measured, 0.01 * measured) << "frame " << k;
        fastest = std::max(fastest, measured);
        slowest = std::min(slowest, measured);
    }
    EXPECT_GT(fastest, 1.2) << "no stretched segment";
    EXPECT_LT(slowest, 0.85) << "no shortened segment";

    // Keep Speed keeps every frame's speed: neutral everywhere.
    path.setKeepSpeed(true);
    for (int i = 0; i < path.numSegments(); ++i) EXPECT_EQ(path.speedRatio(i, 0.5), 1.0);
}
