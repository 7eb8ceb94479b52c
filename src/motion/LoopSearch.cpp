// Posing a span of frames root-relative without heading, and the search for its closest far-apart pair.
#include "motion/LoopSearch.h"

#include "motion/BVHFigure.h"
#include "motion/FigurePose.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kestrune {

namespace {
// Frames compared pairwise at most on the coarse grid.
constexpr int kCoarseFrames = 1500;

// Each frame's joints relative to the root, turned so that the root faces +Z,
// one row of 3 x joints numbers per frame; also the root's positions.
struct PoseRows {
    std::size_t width = 0;
    std::vector<double> values;
    std::vector<Vector3> roots;

    const double* row(int i) const { return values.data() + width * static_cast<std::size_t>(i); }
};

bool poseRows(const BVHFigure& figure, int from, int to, PoseRows& rows) {
    FigurePose pose;
    bool posed = true;
    pose.evaluateFrames(figure, from, to + 1, [&](int, int code) {
        if (code != 0 || pose.size() == 0) posed = false;
        if (!posed) return;
        const RigidTransform root = pose.transform(0);
        const double heading = std::atan2(root.r[6], root.r[8]);
        const double c = std::cos(heading), s = std::sin(heading);
        rows.width = 3 * pose.size();
        rows.roots.push_back(root.origin());
        for (std::size_t j = 0; j < pose.size(); ++j) {
            const Vector3 d = pose.position(j).minus(root.origin());
            rows.values.insert(rows.values.end(), {c * d.x - s * d.z, d.y, s * d.x + c * d.z});
        }
    });
    return posed && rows.roots.size() == static_cast<std::size_t>(to - from + 1);
}

double squaredDistance(const PoseRows& rows, int a, int b) {
    const double* p = rows.row(a);
    const double* q = rows.row(b);
    double sum = 0;
    for (std::size_t k = 0; k < rows.width; ++k) sum += (p[k] - q[k]) * (p[k] - q[k]);
    return sum;
}

struct Pair {
    int a = -1;
    int b = -1;
    double distance = std::numeric_limits<double>::infinity();
};

// The closest pair with a in [aFrom, aTo], b in [bFrom, bTo], b - a >= gap,
// all within the rows' frames 0 to count - 1.
Pair closestPair(const PoseRows& rows, int count, int gap, int aFrom, int aTo, int bFrom, int bTo) {
    Pair best;
    for (int a = std::max(aFrom, 0); a <= std::min(aTo, count - 1); ++a)
        for (int b = std::max(bFrom, a + gap); b <= std::min(bTo, count - 1); ++b) {
            const double d = std::sqrt(squaredDistance(rows, a, b));
            if (d < best.distance) best = {a, b, d};
        }
    return best;
}

// For each length of at least gap frames (in steps of step), the closest
// pair that far apart, on the grid of every step-th frame; shortest first.
std::vector<Pair> closestByLength(const PoseRows& rows, int count, int gap, int step) {
    std::vector<Pair> byLength;
    for (int length = (gap + step - 1) / step * step; length < count; length += step) {
        Pair best;
        for (int a = 0; a + length < count; a += step) {
            const double d = std::sqrt(squaredDistance(rows, a, a + length));
            if (d < best.distance) best = {a, a + length, d};
        }
        byLength.push_back(best);
    }
    return byLength;
}

// The median change of pose from one frame to the next.
double typicalFrameStep(const PoseRows& rows, int count) {
    std::vector<double> steps;
    for (int i = 0; i + 1 < count; ++i) steps.push_back(std::sqrt(squaredDistance(rows, i, i + 1)));
    if (steps.empty()) return 0;
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    return steps[steps.size() / 2];
}

// Whole multiples of a cycle match about as well as the cycle itself: the
// shortest length within half a frame's change of the best match is the cycle.
Pair shortestCycle(const std::vector<Pair>& byLength, double tolerance) {
    double best = std::numeric_limits<double>::infinity();
    for (const Pair& pair : byLength) best = std::min(best, pair.distance);
    for (const Pair& pair : byLength)
        if (pair.distance <= best + tolerance) return pair;
    return {};
}
}  // namespace

std::optional<LoopMatch> findLoop(const BVHFigure& figure, int from, int to, int minimumGap) {
    from = std::max(from, 0);
    to = std::min(to, figure.numFrames - 1);
    const int gap = std::max(minimumGap, 1);
    if (!figure.root || to - from < gap) return std::nullopt;
    PoseRows rows;
    if (!poseRows(figure, from, to, rows)) return std::nullopt;
    const int count = to - from + 1;
    const int step = std::max(1, (count + kCoarseFrames - 1) / kCoarseFrames);
    Pair best = shortestCycle(closestByLength(rows, count, gap, step), 0.5 * typicalFrameStep(rows, count));
    if (step > 1 && best.a >= 0)
        best = closestPair(rows, count, gap, best.a - step, best.a + step, best.b - step, best.b + step);
    if (best.a < 0) return std::nullopt;
    const Vector3 travel = rows.roots[best.b].minus(rows.roots[best.a]);
    const double joints = static_cast<double>(rows.width / 3);
    return LoopMatch{from + best.a, from + best.b - 1, best.distance / std::sqrt(joints),
                     std::hypot(travel.x, travel.z)};
}

}  // namespace kestrune
