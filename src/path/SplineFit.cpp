// Least-squares fits of the path's uniform cubic B-spline, and the refits that add or remove a point.
#include "path/SplineFit.h"

#include "path/BSplineCurve.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace kestrune {

namespace {
constexpr int kMinimumPoints = 4;
// Samples per segment of the curve a refit follows.
constexpr int kRefitSamples = 32;
constexpr int kRefitRounds = 12;
constexpr int kSpreadPasses = 4;
// How close to a knot an inserted knot may come, in parameter.
constexpr double kKnotMargin = 0.1;

// The curve point at u as a weighted sum of the points first .. first +
// count - 1, the phantom end points folded into their two neighbours.
struct PathWeights {
    int first = 0;
    int count = 0;
    double w[4] = {};
};

int segmentOf(int n, double u) { return std::clamp(static_cast<int>(std::floor(u)), 0, n - 2); }

PathWeights pathWeights(int n, double u) {
    const int i = segmentOf(n, u);
    const double t = std::clamp(u - i, 0.0, 1.0);
    const double s = 1 - t;
    const double b[4] = {s * s * s / 6, (3 * t * t * t - 6 * t * t + 4) / 6,
                         (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6, t * t * t / 6};
    PathWeights weights;
    weights.first = std::max(i - 1, 0);
    weights.count = std::min(i + 2, n - 1) - weights.first + 1;
    // Point q of the segment's blend is the path's point q - 1, or a phantom.
    for (int j = 0; j < 4; ++j) {
        const int q = i + j;
        if (q == 0) {
            weights.w[0 - weights.first] += 2 * b[j];
            weights.w[1 - weights.first] -= b[j];
        } else if (q == n + 1) {
            weights.w[n - 1 - weights.first] += 2 * b[j];
            weights.w[n - 2 - weights.first] -= b[j];
        } else {
            weights.w[q - 1 - weights.first] += b[j];
        }
    }
    return weights;
}

// A symmetric positive definite matrix with three diagonals below the main
// one, solved by its LDL' factors.
class BandSystem {
public:
    explicit BandSystem(int size) : band_(static_cast<std::size_t>(size)), rhs_(static_cast<std::size_t>(size)) {}

    int size() const { return static_cast<int>(band_.size()); }
    // a >= b, a - b <= 3.
    void add(int a, int b, double value) { band_[a][a - b] += value; }
    void addRhs(int a, const Vector3& v) {
        rhs_[a].set(rhs_[a].x + v.x, rhs_[a].y + v.y, rhs_[a].z + v.z);
    }
    double diagonal(int a) const { return band_[a][0]; }

    // False when the matrix is not positive definite.
    bool solve(std::vector<Vector3>& x) {
        const int n = size();
        for (int i = 0; i < n; ++i) {
            for (int j = std::max(0, i - 3); j <= i; ++j) {
                double sum = band_[i][i - j];
                for (int m = std::max(0, i - 3); m < j; ++m) sum -= lower(i, m) * lower(j, m) * band_[m][0];
                if (j < i) {
                    band_[i][i - j] = sum / band_[j][0];
                } else if (!(sum > 0)) {
                    return false;
                } else {
                    band_[i][0] = sum;
                }
            }
        }
        x = rhs_;
        for (int i = 0; i < n; ++i)
            for (int j = std::max(0, i - 3); j < i; ++j) x[i] = x[i].minus(x[j].scaled(lower(i, j)));
        for (int i = 0; i < n; ++i) x[i] = x[i].scaled(1.0 / band_[i][0]);
        for (int i = n - 1; i >= 0; --i)
            for (int j = i + 1; j <= std::min(n - 1, i + 3); ++j) x[i] = x[i].minus(x[j].scaled(lower(j, i)));
        return true;
    }

private:
    double lower(int a, int b) const { return a == b ? 1.0 : band_[a][a - b]; }

    std::vector<std::array<double, 4>> band_;
    std::vector<Vector3> rhs_;
};

// Adds weight * (sum of w_j P_j - target)^2 to the system of the free points
// 1 .. n - 2, the pinned end points moved to the right-hand side.
void addRow(BandSystem& system, const std::vector<Vector3>& pinned, int n, int first, int count, const double* w,
            Vector3 target, double weight) {
    for (int a = 0; a < count; ++a) {
        const int p = first + a;
        if (p == 0 || p == n - 1) target = target.minus(pinned[p == 0 ? 0 : 1].scaled(w[a]));
    }
    for (int a = 0; a < count; ++a) {
        const int pa = first + a;
        if (pa == 0 || pa == n - 1) continue;
        system.addRhs(pa - 1, target.scaled(weight * w[a]));
        for (int b = 0; b <= a; ++b) {
            const int pb = first + b;
            if (pb == 0 || pb == n - 1) continue;
            system.add(pa - 1, pb - 1, weight * w[a] * w[b]);
        }
    }
}

// The parameter of the point of the curve nearest to `sample`, starting
// from u: a few Gauss-Newton steps.
double projected(const std::vector<CubicSegment>& segments, const Vector3& sample, double u) {
    const int n = static_cast<int>(segments.size()) + 1;
    for (int step = 0; step < 3; ++step) {
        const int i = segmentOf(n, u);
        const Vector3 d = segments[i].derivative(u - i);
        const Vector3 off = segments[i].point(u - i).minus(sample);
        const double dd = d.dot(d);
        if (!(dd > 0)) break;
        u = std::clamp(u - std::clamp(off.dot(d) / dd, -0.5, 0.5), 0.0, n - 1.0);
    }
    return u;
}

// Where u of the old parameter lies among the breakpoints, counted in
// pieces: the parameter of the uniform curve that has a knot at each.
double uniformParameter(const std::vector<double>& breakpoints, double u) {
    const auto above = std::upper_bound(breakpoints.begin(), breakpoints.end(), u);
    const int k = std::clamp(static_cast<int>(above - breakpoints.begin()) - 1, 0,
                             static_cast<int>(breakpoints.size()) - 2);
    const double a = breakpoints[k], b = breakpoints[k + 1];
    return k + std::clamp((u - a) / (b - a), 0.0, 1.0);
}

// The curve refitted with a knot near each of these old parameters (from 0
// to n - 1), that is with as many points. Where a knot came or went, the
// pace of the parameter jumps; smoothed over a few knots on either side, the
// curve there is followed more closely, and the rest still keeps its points.
std::vector<Vector3> refitWithBreakpoints(const std::vector<Vector3>& points, std::vector<double> breakpoints) {
    for (int pass = 0; pass < kSpreadPasses; ++pass) {
        const std::vector<double> before = breakpoints;
        for (std::size_t j = 1; j + 1 < before.size(); ++j)
            breakpoints[j] = 0.25 * before[j - 1] + 0.5 * before[j] + 0.25 * before[j + 1];
    }
    const int n = static_cast<int>(points.size());
    std::vector<Vector3> samples;
    std::vector<double> parameters;
    const int count = (n - 1) * kRefitSamples;
    for (int m = 0; m <= count; ++m) {
        const double u = static_cast<double>(m) / kRefitSamples;
        samples.push_back(pathCurvePoint(points, u));
        parameters.push_back(uniformParameter(breakpoints, u));
    }
    return fitPathPointsRefined(samples, parameters, static_cast<int>(breakpoints.size()), kRefitRounds);
}

double horizontalDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }
}  // namespace

Vector3 pathCurvePoint(const std::vector<Vector3>& points, double u) {
    const PathWeights weights = pathWeights(static_cast<int>(points.size()), u);
    Vector3 sum;
    for (int a = 0; a < weights.count; ++a) {
        const Vector3& p = points[weights.first + a];
        sum.set(sum.x + weights.w[a] * p.x, sum.y + weights.w[a] * p.y, sum.z + weights.w[a] * p.z);
    }
    return sum;
}

std::vector<CubicSegment> pathSegments(const std::vector<Vector3>& points) {
    static const double kBasis[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 0, 3, 0}, {1, 4, 1, 0}};
    const BSplineCurve curve = BSplineCurve::ofPath(points);
    const std::vector<Vector3>& g = curve.controlPoints();
    std::vector<CubicSegment> segments(points.size() - 1);
    for (std::size_t i = 0; i < segments.size(); ++i)
        for (int r = 0; r < 4; ++r) {
            Vector3 a;
            for (int j = 0; j < 4; ++j) a = a.plus(g[i + j].scaled(kBasis[r][j] / 6.0));
            segments[i].a[r] = a;
        }
    return segments;
}

std::vector<Vector3> fitPathPoints(const std::vector<Vector3>& samples, const std::vector<double>& parameters,
                                   int n) {
    if (n < kMinimumPoints || samples.size() < 2 || parameters.size() != samples.size()) return {};
    const std::vector<Vector3> pinned = {samples.front(), samples.back()};
    BandSystem system(n - 2);
    for (std::size_t m = 0; m < samples.size(); ++m) {
        const PathWeights w = pathWeights(n, parameters[m]);
        addRow(system, pinned, n, w.first, w.count, w.w, samples[m], 1.0);
    }
    // A faint pull towards even second differences keeps points that no
    // sample reaches in line with their neighbours.
    double largest = 0;
    for (int a = 0; a < system.size(); ++a) largest = std::max(largest, system.diagonal(a));
    const double smoothing = 1e-11 * (largest > 0 ? largest : 1.0);
    const double second[3] = {1, -2, 1};
    for (int p = 1; p < n - 1; ++p) addRow(system, pinned, n, p - 1, 3, second, Vector3(), smoothing);
    std::vector<Vector3> inner;
    if (!system.solve(inner)) return {};
    std::vector<Vector3> points{pinned[0]};
    points.insert(points.end(), inner.begin(), inner.end());
    points.push_back(pinned[1]);
    return points;
}

std::vector<Vector3> fitPathPointsRefined(const std::vector<Vector3>& samples, std::vector<double> parameters, int n,
                                          int rounds) {
    std::vector<Vector3> points = fitPathPoints(samples, parameters, n);
    for (int round = 0; round < rounds && !points.empty(); ++round) {
        const std::vector<CubicSegment> segments = pathSegments(points);
        for (std::size_t m = 1; m + 1 < samples.size(); ++m) parameters[m] = projected(segments, samples[m], parameters[m]);
        points = fitPathPoints(samples, parameters, n);
    }
    return points;
}

double nearestPathParameter(const std::vector<Vector3>& points, const Vector3& near) {
    constexpr int kSteps = 64;
    const int n = static_cast<int>(points.size());
    if (n < kMinimumPoints) return 0.0;
    const std::vector<CubicSegment> segments = pathSegments(points);
    auto distance = [&](double u) {
        const int i = segmentOf(n, u);
        return horizontalDistance(segments[i].point(u - i), near);
    };
    double best = 0, bestDistance = distance(0);
    for (int m = 1; m <= (n - 1) * kSteps; ++m) {
        const double u = static_cast<double>(m) / kSteps;
        if (const double d = distance(u); d < bestDistance) best = u, bestDistance = d;
    }
    // Golden-section search within a step on each side.
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    double lo = std::max(0.0, best - 1.0 / kSteps), hi = std::min(n - 1.0, best + 1.0 / kSteps);
    for (int k = 0; k < 60; ++k) {
        const double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
        if (distance(a) < distance(b)) hi = b; else lo = a;
    }
    return (lo + hi) / 2;
}

namespace {
double insertedKnot(int n, double u) {
    const int i = segmentOf(n, u);
    return i + std::clamp(u - i, kKnotMargin, 1 - kKnotMargin);
}
}  // namespace

int insertedPointIndex(const std::vector<Vector3>& points, double u) {
    return segmentOf(static_cast<int>(points.size()), u) + 1;
}

std::vector<Vector3> pointsWithInsertion(const std::vector<Vector3>& points, double u) {
    const int n = static_cast<int>(points.size());
    if (n < kMinimumPoints || !std::isfinite(u)) return {};
    BSplineCurve curve = BSplineCurve::ofPath(points);
    curve.insertKnot(insertedKnot(n, u));
    return refitWithBreakpoints(points, curve.breakpoints());
}

std::vector<Vector3> pointsWithout(const std::vector<Vector3>& points, const std::vector<int>& indices) {
    const int n = static_cast<int>(points.size());
    std::set<int> gone;
    for (int i : indices)
        if (i >= 0 && i < n) gone.insert(i);
    if (gone.empty() || n - static_cast<int>(gone.size()) < kMinimumPoints) return {};
    // Point i peaks at knot i; the curve's ends stay, so an end point takes
    // the nearest inner knot still there with it.
    std::set<int> knots;
    for (int i = 0; i < n; ++i) knots.insert(i);
    for (int i : gone) {
        const int target = std::clamp(i, 1, n - 2);
        int nearest = -1;
        for (int knot : knots)
            if (knot > 0 && knot < n - 1 && (nearest < 0 || std::abs(knot - target) < std::abs(nearest - target)))
                nearest = knot;
        knots.erase(nearest);
    }
    return refitWithBreakpoints(points, std::vector<double>(knots.begin(), knots.end()));
}

std::vector<Vector3> pointsAlongStroke(const std::vector<Vector3>& stroke, int n) {
    if (n < kMinimumPoints || stroke.size() < 2) return {};
    std::vector<double> along{0.0};
    for (std::size_t i = 1; i < stroke.size(); ++i) along.push_back(along.back() + stroke[i].minus(stroke[i - 1]).length());
    const double length = along.back();
    if (!(length > 0) || !std::isfinite(length)) return {};
    const int count = std::max(kRefitSamples * (n - 1), 200);
    std::vector<Vector3> samples;
    std::vector<double> parameters;
    std::size_t piece = 1;
    for (int m = 0; m <= count; ++m) {
        const double s = length * m / count;
        while (piece + 1 < along.size() && along[piece] < s) ++piece;
        const double span = along[piece] - along[piece - 1];
        const double f = span > 0 ? std::clamp((s - along[piece - 1]) / span, 0.0, 1.0) : 0.0;
        const Vector3& a = stroke[piece - 1];
        samples.push_back(a.plus(stroke[piece].minus(a).scaled(f)));
        parameters.push_back((n - 1.0) * m / count);
    }
    samples.back() = stroke.back();
    return fitPathPointsRefined(samples, parameters, n, kRefitRounds);
}

}  // namespace kestrune
