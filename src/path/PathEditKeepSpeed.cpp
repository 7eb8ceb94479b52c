// The apply pass that keeps the root's speed where an edit changed the path:
// frames of the segments the edit left alone are placed as the plain re-lay
// places them; in the stretch between the first and the last changed
// segment, each frame keeps the distance it travelled along the curve of the
// last store pass from the stretch's start, with the difference of the
// stretch's lengths spread over it smoothly (a smooth step of the travelled
// share, so the speed does not jump at the stretch's ends). As in the plain
// re-lay, its sway offset keeps its direction, so that the root does not
// swing round the path where the path turns fast. The figure turns about its
// root joint: a root OFFSET shifts the whole clip, so the joint
// keeps that shift from its place on the path instead of swinging round the
// path by it.
//
// The turn of a frame is not simply the change of the path's direction
// between its old and its new place: those places are at different
// parameters of the two curves, so a bend both curves share (a corner the
// capture walks round) no longer cancels, and where the root walks slowly
// the figure would spin on its standing foot, first by the one curve's bend
// and then back by the other's. A wrong turn costs the feet in proportion to
// the root's speed (the step goes off sideways), a change of turn in
// proportion to the feet's distance from the root (they swing round it), so
// each frame's turn is the one that weighs the two least together.
#include "path/PathEdit.h"

#include "motion/BVHFigure.h"
#include "math/ArcTangent.h"
#include "math/SinCos.h"
#include "feet/FootContacts.h"
#include "path/ArcLengthTable.h"
#include "base/ThreadShares.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace kestrune {

namespace {
constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr std::size_t kFramesPerBlock = 64;
// A share of a few thousand frames takes a few tenths of a millisecond, well
// above what starting a thread costs.
constexpr std::size_t kFramesPerShare = 4096;
constexpr std::size_t kMostShares = 16;

// Heading about the vertical axis in degrees, +Z is 0 and +X is +90, as
// headingAngle measures it but at a fraction of its cost.
double heading(const Vector3& v) { return std::atan2(v.x, v.z) * kDegrees; }

struct PathPlace {
    Vector3 point;
    Vector3 tangent;
};

// The place at distance s along the segments; with runPast, a distance
// beyond the end lies on the line along the end's tangent.
PathPlace placeAt(const std::vector<CubicSegment>& segments, const ArcLengthTable& table, double s, int& step,
                  bool runPast) {
    const CurveParameter u = table.parameterAt(s, step);
    const CubicSegment& segment = segments[u.segment];
    PathPlace place{segment.point(u.t), segment.derivative(u.t)};
    const double beyond = s - table.length();
    const double speed = place.tangent.length();
    if (runPast && beyond > 0 && speed > 0) place.point = place.point.plus(place.tangent.scaled(beyond / speed));
    return place;
}

bool sameSegment(const CubicSegment& a, const CubicSegment& b) {
    for (int i = 0; i < 4; ++i)
        if (!(a.a[i].x == b.a[i].x && a.a[i].y == b.a[i].y && a.a[i].z == b.a[i].z)) return false;
    return true;
}

// How much of the stretch's length difference lies behind a frame that has
// travelled the share u of the stretch: a smooth step, eased towards a
// straight share where the stretch shrinks so much that the smooth step
// would stop the root (its speed falls to 1 + (ratio - 1)(1 + ease / 2) at
// the middle; it stays above a tenth of the captured speed).
double spreadShare(double u, double ratio) {
    const double ease = ratio >= 1 ? 1.0 : std::clamp(2 * (0.9 / (1 - ratio) - 1), 0.0, 1.0);
    return u + ease * (u * u * (3 - 2 * u) - u);
}

// at += a - b, componentwise as Vector3's plus and minus compute it, without
// their virtual calls in a loop over every frame.
void addDifference(Vector3& at, const Vector3& a, const Vector3& b) {
    at.x += a.x - b.x;
    at.y += a.y - b.y;
    at.z += a.z - b.z;
}

// The offset turned about +Y by the angle of the given cosine and sine.
Vector3 turnedOffset(const Vector3& offset, double c, double s) {
    return {c * offset.x + s * offset.z, offset.y, -s * offset.x + c * offset.z};
}

// How far, as a share of the figure's height, a standing foot lies from the
// root joint about which a change of turn swings it.
constexpr double kFootReach = 0.1;

// The turns y over a run of frames that minimise
//     sum (v_k (y_k - a_k))^2 + (reach (y_k - y_(k-1)))^2
// with the first and the last fixed to their aligned turns a: v_k is how far
// the root travels along the path at frame k, reach how far the feet stand
// from it. One tridiagonal solve. The aligned turns come unwrapped.
std::vector<double> steadiedTurns(const std::vector<double>& aligned, const std::vector<double>& travel, double reach) {
    const std::size_t n = aligned.size();
    std::vector<double> turns = aligned;
    if (n < 3 || !(reach > 0)) return turns;
    const double r2 = reach * reach;
    std::vector<double> upper(n, 0.0), rhs(n, 0.0);
    rhs[0] = aligned[0];
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const double v2 = travel[k] * travel[k];
        const double pivot = v2 + 2 * r2 + r2 * upper[k - 1];
        upper[k] = -r2 / pivot;
        rhs[k] = (v2 * aligned[k] + r2 * rhs[k - 1]) / pivot;
    }
    for (std::size_t k = n - 2; k >= 1; --k) turns[k] = rhs[k] - upper[k] * turns[k + 1];
    return turns;
}
}  // namespace

void PathEdit::storeSpeedReference(const std::vector<CubicSegment>& segments) {
    const ArcLengthTable table(segments);
    const std::size_t frames = static_cast<std::size_t>(assignableFrames());
    referenceDistances.assign(frames, 0.0);
    referenceHeadings.assign(frames, 0.0);
    referenceLength_ = table.length();
    const double samples = 2.0 * frameSpacing;
    walkFrameSlots([&](int k, int i, int j) {
        const double t = j / samples;
        const Vector3 tangent = segments[i].derivative(t);
        referenceDistances[k] = table.distanceAt({i, t});
        referenceHeadings[k] = heading(tangent);
    });
}

PathEdit::FrameStretch PathEdit::changedStretch(const std::vector<CubicSegment>& segments) const {
    FrameStretch stretch;
    if (referenceSegments.size() != segments.size()) return stretch;
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(segments.size()); ++i)
        if (!sameSegment(segments[i], referenceSegments[i])) {
            if (first < 0) first = i;
            last = i;
        }
    if (first < 0) return stretch;
    const int frames = std::min(assignableFrames(), static_cast<int>(referenceDistances.size()));
    const double samples = 2.0 * frameSpacing;
    bool started = false;
    walkFrameSlots([&](int k, int i, int j) {
        if (i < first || i > last || k >= frames) return;
        if (!started) stretch.first = k, stretch.startAt = {i, j / samples};
        started = true;
        stretch.last = k;
        stretch.endAt = {i, j / samples};
    });
    return started ? stretch : FrameStretch{};
}

// The frames of the changed stretch take only their plain place from the
// plain re-lay (their height stays its), the rest everything.
void PathEdit::applyKeepingSpeed() {
    prepareWalk();
    const std::vector<CubicSegment> segments = cubicSegments();
    if (followsRoute || segments.size() != referenceSegments.size()) {
        assignFrames(WalkMode::APPLY, segments);
        return applyAlongWholePath(segments);
    }
    const FrameStretch stretch = changedStretch(segments);
    assignFrames(WalkMode::APPLY, segments, stretch);
    if (stretch.last < stretch.first) return;
    const ArcLengthTable table(segments);
    const double start = table.distanceAt(stretch.startAt);
    const double referenceStart = referenceDistances[stretch.first];
    const double referenceLength = referenceDistances[stretch.last] - referenceStart;
    const double difference = table.distanceAt(stretch.endAt) - start - referenceLength;
    const double ratio = referenceLength > 0 ? 1 + difference / referenceLength : 1.0;
    placeByDistance(segments, table, stretch.first, stretch.last, false, [&](int k) {
        const double travelled = referenceDistances[k] - referenceStart;
        const double u = referenceLength > 0 ? travelled / referenceLength : 0.0;
        return start + travelled + difference * spreadShare(u, ratio);
    });
}

// A path of more or fewer points than the last store pass's, or a drawn
// route, has no segments to compare with that curve's: every frame is laid
// by the distance it had travelled along it. Along a route, the motion keeps
// its own pace, and runs on past the route's end along its end tangent;
// otherwise the difference of the two lengths is spread over the path, as
// over a changed stretch.
void PathEdit::applyAlongWholePath(const std::vector<CubicSegment>& segments) {
    const int last = std::min(assignableFrames(), static_cast<int>(referenceDistances.size())) - 1;
    if (last < 0) return;
    const ArcLengthTable table(segments);
    const double difference = followsRoute ? 0.0 : table.length() - referenceLength_;
    const double ratio = referenceLength_ > 0 ? 1 + difference / referenceLength_ : 1.0;
    placeByDistance(segments, table, 0, last, true, [&](int k) {
        const double u = referenceLength_ > 0 ? referenceDistances[k] / referenceLength_ : 0.0;
        return referenceDistances[k] + difference * spreadShare(u, ratio);
    });
}

template <class DistanceOf>
void PathEdit::placeByDistance(const std::vector<CubicSegment>& segments, const ArcLengthTable& table, int firstFrame,
                               int lastFrame, bool wholePath, DistanceOf distanceOf) {
    const bool runPast = wholePath && followsRoute;
    const Vector3 pivot = figure.root ? Vector3(figure.root->offset.x, 0, figure.root->offset.z) : Vector3();
    const auto frames = static_cast<std::size_t>(lastFrame + 1 - firstFrame);
    std::vector<Vector3> at(frames);
    std::vector<double> aligned(frames), travel(frames);
    // Frames are placed independently of each other, in ranges on a few
    // threads, and in blocks so that the headings of a block take one vector
    // arc tangent pass; only unwrapping the turns goes frame after frame.
    runRanges(frames, kFramesPerShare, kMostShares, [&](std::size_t from, std::size_t to) {
        int step = 0;
        std::array<PathPlace, kFramesPerBlock> places;
        std::array<double, kFramesPerBlock> tangentX, tangentZ, headings;
        for (std::size_t first = from; first < to; first += kFramesPerBlock) {
            const std::size_t count = std::min<std::size_t>(kFramesPerBlock, to - first);
            for (std::size_t i = 0; i < count; ++i) {
                places[i] = placeAt(segments, table, distanceOf(firstFrame + static_cast<int>(first + i)), step, runPast);
                tangentX[i] = places[i].tangent.x;
                tangentZ[i] = places[i].tangent.z;
            }
            arcTangents(tangentX.data(), tangentZ.data(), headings.data(), count);
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t f = first + i;
                const auto k = static_cast<std::size_t>(firstFrame) + f;
                // The height stays the plain re-lay's: the path's height at the
                // frame's own place, to which its offset belongs. A whole path
                // laid anew has no such place: there the path's own height.
                const double height = wholePath ? places[i].point.y : figure.placementTrack[k].y;
                at[f] = {places[i].point.x, height, places[i].point.z};
                aligned[f] = headings[i] * kDegrees - referenceHeadings[k];
                travel[f] = k > 0 ? referenceDistances[k] - referenceDistances[k - 1] : 0.0;
            }
        }
    });
    for (std::size_t f = 1; f < frames; ++f) aligned[f] = aligned[f - 1] + std::remainder(aligned[f] - aligned[f - 1], 360.0);
    const std::vector<double> turns = steadiedTurns(aligned, travel, kFootReach * restHeight(figure));
    // A root OFFSET beside the samples turns with the frame, less a
    // whole-path turn, which carries it round with the rest of the clip; the
    // sines and cosines are taken together, and only where there is one.
    if (figure.adjustRotation && (pivot.x != 0 || pivot.z != 0)) {
        std::vector<double> offsetTurns = turns;
        if (pathTurn != 0.0)
            for (double& turn : offsetTurns) turn -= pathTurn;
        std::vector<double> sines(frames), cosines(frames);
        sinCosDegrees(offsetTurns.data(), sines.data(), cosines.data(), frames);
        for (std::size_t f = 0; f < frames; ++f) addDifference(at[f], pivot, turnedOffset(pivot, cosines[f], sines[f]));
    }
    for (std::size_t f = 0; f < frames; ++f) figure.placePathFrame(firstFrame + static_cast<int>(f), at[f], turns[f]);
}

}  // namespace kestrune
