// Knot insertion, least-squares fits, one point more or fewer, strokes, and whole-path transforms.
#include "path/SplineFit.h"

#include "OutputCapture.h"
#include "SharedData.h"
#include "math/BoundBox.h"
#include "motion/BVHFigure.h"
#include "path/BSplineCurve.h"
#include "path/PathTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace kestrune;

namespace {

// The path's open uniform cubic B-spline written out from its blending
// functions, at u in [0, n - 1]: beyond the ends lie 2 p[0] - p[1] and
// 2 p[n - 1] - p[n - 2].
Vector3 writtenOut(const std::vector<Vector3>& p, double u) {
    const int n = static_cast<int>(p.size());
    // At u = n - 1 the whole part would name a segment past the last one, so it is held at n - 2
    // and t reaches 1 instead. With seven points, u = 6 gives i = 5 and t = 1.
    const int i = std::min(static_cast<int>(u), n - 2);
    const double t = u - i, s = 1 - t;
    // The two extended points make the curve start and end on its outer control points: at u = 0
    // the sum is (2 p[0] - p[1] + 4 p[0] + p[1]) / 6 = p[0].
    auto at = [&](int k) {
        if (k < 0) return p[0].scaled(2).minus(p[1]);
        if (k >= n) return p[n - 1].scaled(2).minus(p[n - 2]);
        return p[k];
    };
    // The weights add up to 6 for any t, so the division by 6 below leaves a weighted mean. At t =
    // 0 they are 1, 4, 1, 0 and at t = 1 they are 0, 1, 4, 1, which is why neighbouring segments
    // meet.
    const double w[4] = {s * s * s, 3 * t * t * t - 6 * t * t + 4, -3 * t * t * t + 3 * t * t + 3 * t + 1, t * t * t};
    Vector3 sum;
    for (int j = 0; j < 4; ++j) sum = sum.plus(at(i - 1 + j).scaled(w[j] / 6));
    return sum;
}

double distance(const Vector3& a, const Vector3& b) { return a.minus(b).length(); }

// A wandering walk's control points, 130 units apart.
std::vector<Vector3> wanderingPoints(int n) {
    std::vector<Vector3> points;
    // The 130 is the step in x alone. As x keeps growing, the curve never comes back to a place it
    // has passed, so a point on it belongs to one parameter only.
    for (int i = 0; i < n; ++i) points.emplace_back(130 * i, 90 + 3 * std::sin(i), 200 * std::sin(0.7 * i));
    return points;
}

double distanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b.minus(a);
    const double length2 = ab.dot(ab);
    // Clamping keeps the foot of the perpendicular between a and b. A segment of length zero would
    // divide by zero, so it counts as the point a.
    const double f = length2 > 0 ? std::clamp(p.minus(a).dot(ab) / length2, 0.0, 1.0) : 0.0;
    return distance(p, a.plus(ab.scaled(f)));
}

// The largest distance from a dense sampling of either curve to the other,
// drawn as a fine polyline.
double curveDistance(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    // Both ends are sampled: ten points at 16 per segment give 9 * 16 + 1 = 145 samples.
    auto dense = [](const std::vector<Vector3>& p, int perSegment) {
        std::vector<Vector3> samples;
        const int count = (static_cast<int>(p.size()) - 1) * perSegment;
        for (int m = 0; m <= count; ++m) samples.push_back(writtenOut(p, static_cast<double>(m) / perSegment));
        return samples;
    };
    // The target is sampled four times as finely as the source, so that the gap between its
    // polyline and the true curve adds little to the measured distance.
    auto oneWay = [&](const std::vector<Vector3>& from, const std::vector<Vector3>& to) {
        const std::vector<Vector3> line = dense(to, 64);
        double worst = 0;
        for (const Vector3& q : dense(from, 16)) {
            double nearest = INFINITY;
            for (std::size_t i = 1; i < line.size(); ++i)
                nearest = std::min(nearest, distanceToSegment(q, line[i - 1], line[i]));
            worst = std::max(worst, nearest);
        }
        return worst;
    };
    // One direction is not enough: a curve that covers just a part of the other would measure zero
    // from its own side, while the uncovered part shows up only from the other side.
    return std::max(oneWay(a, b), oneWay(b, a));
}

TEST(BSplineCurveTest, ThePathsCurveIsTheSplineWrittenOut) {
    const std::vector<Vector3> points = wanderingPoints(7);
    const BSplineCurve curve = BSplineCurve::ofPath(points);
    EXPECT_EQ(curve.start(), 0.0);
    EXPECT_EQ(curve.end(), 6.0);
    // A step of 0.125 is exact in binary, so the loop really reaches 6.0 and checks the end of the
    // curve too.
    for (double u = 0; u <= 6.0; u += 0.125) {
        EXPECT_LE(distance(curve.pointAt(u), writtenOut(points, u)), 1e-9) << u;
        EXPECT_LE(distance(pathCurvePoint(points, u), writtenOut(points, u)), 1e-9) << u;
        // Seven points make segments 0 to 5. The end u = 6 belongs to segment 5 at its local
        // parameter 1.
        const int i = std::min(static_cast<int>(u), 5);
        EXPECT_LE(distance(pathSegments(points)[i].point(u - i), writtenOut(points, u)), 1e-9) << u;
    }
}

TEST(BSplineCurveTest, KnotInsertionLeavesTheCurveUnchanged) {
    const std::vector<Vector3> points = wanderingPoints(6);
    const BSplineCurve before = BSplineCurve::ofPath(points);
    // Inside a segment, near its ends, in the first and last, and a second
    // knot into a segment that already has one.
    for (const std::vector<double>& knots : std::vector<std::vector<double>>{
             {2.5}, {0.01}, {4.99}, {0.5}, {4.5}, {1.3, 1.7}, {3.0}}) {
        // Each case starts from a fresh copy, so knots add up only within one list, as with 1.3
        // and 1.7.
        BSplineCurve after = before;
        for (double k : knots) after.insertKnot(k);
        // A knot brings exactly one more control point, while the parameter range stays as it was.
        // Without the fixed range the comparison at equal u below would mean nothing.
        EXPECT_EQ(after.controlPoints().size(), before.controlPoints().size() + knots.size());
        EXPECT_EQ(after.start(), 0.0);
        EXPECT_EQ(after.end(), 5.0);
        for (double u = 0; u <= 5.0; u += 1.0 / 64)
            ASSERT_LE(distance(after.pointAt(u), before.pointAt(u)), 1e-9) << "knot " << knots[0] << " at " << u;
    }
}

TEST(SplineFitTest, ALeastSquaresFitOfASampledSplineRecoversItsPoints) {
    for (int n : {4, 5, 9, 40}) {
        const std::vector<Vector3> known = wanderingPoints(n);
        std::vector<Vector3> samples;
        std::vector<double> parameters;
        // Twelve samples per segment plus the end give 37 samples for four points, far more than
        // the unknowns.
        for (int m = 0; m <= 12 * (n - 1); ++m) {
            parameters.push_back(m / 12.0);
            samples.push_back(writtenOut(known, parameters.back()));
        }
        // The fit is handed the exact parameter of each sample, and the samples lie on a curve of
        // n points. The least-squares error can therefore be zero, and the points that reach it
        // are the known ones.
        const std::vector<Vector3> fitted = fitPathPoints(samples, parameters, n);
        ASSERT_EQ(fitted.size(), known.size());
        for (int i = 0; i < n; ++i) EXPECT_LE(distance(fitted[i], known[i]), 1e-6) << n << " points, point " << i;
    }
}

TEST(SplineFitTest, FitsThatCannotBeMadeGiveNothing) {
    const std::vector<Vector3> two = {Vector3(0, 0, 0), Vector3(1, 0, 0)};
    // Two samples cannot settle three points, even though their parameters span the full range
    // from 0 to 2.
    EXPECT_TRUE(fitPathPoints(two, {0.0, 2.0}, 3).empty());
    EXPECT_TRUE(fitPathPoints({two[0]}, {0.0}, 4).empty());
    // The three positions coincide, so the stroke has no length along which points could be
    // spread.
    EXPECT_TRUE(pointsAlongStroke({two[0], two[0], two[0]}, 6).empty());
    // Taking two points out of five would leave three, and an empty result is expected in place of
    // so short a path. On the next line the input itself has only three points.
    EXPECT_TRUE(pointsWithout(wanderingPoints(5), {1, 2}).empty());
    EXPECT_TRUE(pointsWithInsertion(wanderingPoints(3), 1.0).empty());
}

// Each refit is measured on the curve (dense samples both ways), in % of a
// figure's height H.
struct Refit {
    const char* what;
    // Takes the path before the change and returns the path after it. The lambdas stored here
    // capture n by value, so they do not depend on the life of the variable.
    std::function<std::vector<Vector3>(const std::vector<Vector3>&)> change;
    int pointsAfter;  // relative to before
};

// An inserted point, deleted again: the round trip gives the curve back.
std::vector<Vector3> insertedAndDeleted(const std::vector<Vector3>& points, double u) {
    // The index is asked of the original points with the same u, but it counts within the longer
    // path, which is the one the deletion works on.
    return pointsWithout(pointsWithInsertion(points, u), {insertedPointIndex(points, u)});
}

// The fixed parameters run up to 4.4, so the path needs at least six points for them to lie on it.
void expectRefitsStayOnTheCurve(const std::vector<Vector3>& points, double height, const std::string& path,
                                bool deletions) {
    const int n = static_cast<int>(points.size());
    std::vector<Refit> refits = {
        {"insert in the middle of a segment", [](const auto& p) { return pointsWithInsertion(p, 2.5); }, 1},
        {"insert near a knot", [](const auto& p) { return pointsWithInsertion(p, 3.02); }, 1},
        {"insert in the first segment", [](const auto& p) { return pointsWithInsertion(p, 0.4); }, 1},
        {"insert in the last segment", [n](const auto& p) { return pointsWithInsertion(p, n - 1.3); }, 1},
        {"insert, then delete it", [](const auto& p) { return insertedAndDeleted(p, 4.4); }, 0},
    };
    if (deletions) {
        refits.push_back({"delete an inner point", [](const auto& p) { return pointsWithout(p, {3}); }, -1});
        refits.push_back({"delete the first point", [](const auto& p) { return pointsWithout(p, {0}); }, -1});
        refits.push_back({"delete the last point", [n](const auto& p) { return pointsWithout(p, {n - 1}); }, -1});
    }
    for (const Refit& refit : refits) {
        const std::vector<Vector3> after = refit.change(points);
        const std::string what = path + ": " + refit.what;
        // The count must hold before anything else is looked at, as front() and back() of an empty
        // result would be undefined.
        ASSERT_EQ(static_cast<int>(after.size()), n + refit.pointsAfter) << what;
        // The ends stay put even when the first or last point is the one deleted: the remaining
        // points are fitted again to the whole curve, not merely left as they were.
        EXPECT_LE(distance(after.front(), points.front()), 1e-9) << what;
        EXPECT_LE(distance(after.back(), points.back()), 1e-9) << what;
        // Dividing by the height turns the limit into a share of the figure: for a height of 170
        // the curve may move by 1.7 units.
        const double moved = curveDistance(points, after) / height;
        EXPECT_LE(moved, 0.01) << what << " moved the curve by " << 100 * moved << " % of H";
    }
}

TEST(SplineFitTest, OnePointMoreOrFewerKeepsTheCurveWithinOnePercentOfTheHeight) {
    expectRefitsStayOnTheCurve(wanderingPoints(10), 170, "made path", true);
    REQUIRE_SHARED_BVH(cmu_131_01);
    // The walks' own paths as a load samples them, 10 points (about one per
    // second: deleting one loses a second's worth of the walk's sway) and
    // 20 points.
    for (const char* name : {"cmu_131_01.bvh", "figure8_walk.bvh", "cmu_131_02.bvh"}) {
        BVHFigure figure;
        // Declared outside the block so that it can still be checked after the capturing object is
        // gone.
        int code = 0;
        {
            OutputCapture quiet;
            code = figure.readFile(sharedBvh(name));
        }
        ASSERT_EQ(code, 0) << name;
        BoundBox pose;
        // The tracks are given one entry per frame before the box of frame 0 is computed. The
        // extent of that box in y serves as the height.
        figure.resizeTracks(figure.numFrames);
        figure.computeBoundBox(0, &pose);
        for (int count : {10, 20}) {
            std::vector<Vector3> points;
            // The whole-number step makes the count approximate. With 100 frames and a count of 20
            // the step is 5, which gives frames 0 to 95 and then the last one, 21 points in all.
            // The clip needs at least count - 1 frames, or the step would be 0.
            const int step = figure.numFrames / (count - 1);
            for (int f = 0; f < figure.numFrames; f += step) points.push_back(figure.root->data.positions[f]);
            // Adds the last frame when the steps miss it, so that the path covers the whole walk.
            // With 100 frames and a step of 11 the loop already ends on frame 99 and nothing is
            // added.
            if ((figure.numFrames - 1) % step != 0) points.push_back(figure.root->data.positions[figure.numFrames - 1]);
            // Deletions are held to the limit only with about 20 points; with about 10, just the
            // insertions are.
            expectRefitsStayOnTheCurve(points, pose.maxY() - pose.minY(),
                                       std::string(name) + " " + std::to_string(count) + " points", count == 20);
        }
    }
}

TEST(SplineFitTest, TheInsertedPointIsTheNewPointNearestToWhereItWasAsked) {
    const std::vector<Vector3> points = wanderingPoints(8);
    for (double u : {0.5, 2.5, 3.05, 4.2, 6.7}) {
        const std::vector<Vector3> after = pointsWithInsertion(points, u);
        const Vector3 asked = pathCurvePoint(points, u);
        // The nearest point is searched for among all points of the new path, which checks the
        // index without relying on how it is worked out.
        const auto nearest = std::min_element(after.begin(), after.end(), [&](const Vector3& a, const Vector3& b) {
            return distance(a, asked) < distance(b, asked);
        });
        EXPECT_EQ(nearest - after.begin(), insertedPointIndex(points, u)) << u;
    }
}

TEST(SplineFitTest, TheNearestParameterIsMeasuredHorizontally) {
    const std::vector<Vector3> points = wanderingPoints(6);
    for (double u : {0.0, 0.3, 1.75, 3.5, 5.0}) {
        const Vector3 p = pathCurvePoint(points, u);
        // Lifting the query by 500 would draw a distance measured in space towards higher parts of
        // the curve. Getting u back shows that height is left out, at both ends of the path as
        // well.
        EXPECT_NEAR(nearestPathParameter(points, Vector3(p.x, p.y + 500, p.z)), u, 1e-6) << u;
    }
}

TEST(SplineFitTest, AStrokeIsFollowedFromEndToEndWithPointsSpreadAlongIt) {
    // A half circle of radius 300 drawn as 90 mouse positions, and an L of
    // three positions.
    std::vector<Vector3> arc;
    // Dividing by 89 rather than 90 puts the last of the 90 positions at the full half turn.
    for (int i = 0; i < 90; ++i) arc.emplace_back(300 * std::cos(i * M_PI / 89), 0, 300 * std::sin(i * M_PI / 89));
    const std::vector<Vector3> corner = {Vector3(0, 0, 0), Vector3(400, 0, 0), Vector3(400, 0, 400)};
    for (int n : {4, 10}) {
        const std::vector<Vector3> fitted = pointsAlongStroke(arc, n);
        ASSERT_EQ(static_cast<int>(fitted.size()), n);
        EXPECT_LE(distance(fitted.front(), arc.front()), 1e-9);
        EXPECT_LE(distance(fitted.back(), arc.back()), 1e-9);
        // The curve's ends are straight (its phantom points): it leaves the
        // circle a little there.
        double worst = 0;
        // Adding 0.05 gathers rounding errors, so the loop may stop just short of the end; the end
        // points have their own checks above.
        for (double u = 0; u <= n - 1; u += 0.05) {
            const Vector3 p = pathCurvePoint(fitted, u);
            worst = std::max(worst, std::abs(std::hypot(p.x, p.z) - 300));
        }
        // The allowance is 3 % of the radius for four points and 0.5 % for ten, as the straight
        // ends take up a smaller part of a curve with more segments.
        EXPECT_LE(worst, n == 4 ? 9 : 1.5) << n << " points";
        // More points are asked for than the stroke has positions, so the drawn positions alone
        // would not be enough to fit them.
        const std::vector<Vector3> l = pointsAlongStroke(corner, n);
        ASSERT_EQ(static_cast<int>(l.size()), n);
        EXPECT_LE(distance(pathCurvePoint(l, n - 1), corner.back()), 1e-9);
    }
}

TEST(PathTransformTest, TurnsScalesAndMovesAboutEachPivot) {
    const std::vector<Vector3> points = {Vector3(0, 90, 0), Vector3(100, 92, 0), Vector3(100, 94, 100),
                                         Vector3(300, 90, 100)};
    const struct {
        PathPivot pivot;
        Vector3 kept;
    } pivots[] = {{PathPivot::First, points[0]}, {PathPivot::Last, points[3]}, {PathPivot::Centre, Vector3(125, 91.5, 50)}};
    // The expected centre is the mean of the points, not the middle of their box: x is (0 + 100 +
    // 100 + 300) / 4 = 125, where the box would give 150.
    for (const auto& c : pivots) {
        EXPECT_LE(distance(pivotOf(points, c.pivot), c.kept), 1e-12);
        PathTransform t;
        t.pivot = c.pivot;
        t.degrees = 90;
        t.scale = 2;
        // The offset is added after turning and scaling, so it is neither turned nor doubled.
        t.offset = Vector3(5, 6, 7);
        const std::vector<Vector3> moved = transformedPoints(points, t);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // +Z turns towards +X: (dx, dy, dz) becomes 2 (dz, dy, -dx).
            const Vector3 d = points[i].minus(c.kept);
            // About the first point, (100, 92, 0) has d = (100, 2, 0), which becomes (0, 4, -200).
            // With pivot and offset added it ends at (5, 100, -193).
            const Vector3 expected = c.kept.plus(Vector3(2 * d.z, 2 * d.y, -2 * d.x)).plus(t.offset);
            EXPECT_LE(distance(moved[i], expected), 1e-9) << i;
        }
    }
    EXPECT_TRUE(transformedPoints({}, PathTransform{}).empty());
}

}  // namespace
