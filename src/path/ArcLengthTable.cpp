// The Gauss-Legendre step distances and the safeguarded Newton inverse of the table.
#include "path/ArcLengthTable.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {
// Five-point Gauss-Legendre rule on [0, 1].
constexpr double kNodes[5] = {0.04691007703066800, 0.23076534494715845, 0.5, 0.76923465505284155,
                              0.95308992296933200};
// The weights add up to 1, so a constant speed v integrates to exactly v times the width of the
// interval, up to rounding.
constexpr double kWeights[5] = {0.11846344252809454, 0.23931433524968324, 0.28444444444444444,
                                0.23931433524968324, 0.11846344252809454};

// The nodes are mapped from [0, 1] onto [t0, t1], and the sum is scaled by the width only at the
// end.
double integrateSpeed(const CubicSegment& segment, double t0, double t1) {
    double sum = 0.0;
    for (int i = 0; i < 5; ++i) sum += kWeights[i] * segment.speed(t0 + (t1 - t0) * kNodes[i]);
    return sum * (t1 - t0);
}
}  // namespace

ArcLengthTable::ArcLengthTable(const std::vector<CubicSegment>& segments)
    : segmentCount_(static_cast<int>(segments.size())) {
    // An empty chain leaves both vectors empty, which length, distanceAt and parameterAt each test
    // before they index.
    if (segments.empty()) return;
    const double h = 1.0 / kStepsPerSegment;
    // There is one boundary more than there are steps: two segments give 128 steps and 129
    // distances.
    distances_.reserve(segments.size() * kStepsPerSegment + 1);
    steps_.reserve(segments.size() * kStepsPerSegment);
    distances_.push_back(0.0);
    for (const CubicSegment& segment : segments) {
        for (int m = 0; m < kStepsPerSegment; ++m) {
            const double t0 = m * h, t1 = (m + 1) * h;
            const double s0 = distances_.back();
            const double s1 = s0 + integrateSpeed(segment, t0, t1);
            // The interpolant runs over x in [0, 1] within a step, so speeds per unit of t are
            // multiplied by h to become slopes per unit of x.
            const double d0 = h * segment.speed(t0), d1 = h * segment.speed(t1);
            // At x = 1 the four coefficients add up to s1 and the slope to d1, so neighbouring
            // steps of a segment join in both value and slope.
            steps_.push_back({{s0, d0, 3 * (s1 - s0) - 2 * d0 - d1, 2 * (s0 - s1) + d0 + d1}});
            distances_.push_back(s1);
        }
    }
}

double ArcLengthTable::distanceAt(CurveParameter u) const {
    if (steps_.empty()) return 0.0;
    const int segment = std::clamp(u.segment, 0, segmentCount_ - 1);
    const double y = std::clamp(u.t, 0.0, 1.0) * kStepsPerSegment;
    // At t = 1, y is 64 and would name a step of the next segment; the limit picks step 63
    // instead, evaluated at x = 1.
    const int m = std::min(static_cast<int>(y), kStepsPerSegment - 1);
    return steps_[segment * kStepsPerSegment + m].value(y - m);
}

CurveParameter ArcLengthTable::parameterAt(double s) const {
    int step = 0;
    return parameterAt(s, step);
}

CurveParameter ArcLengthTable::parameterAt(double s, int& step) const {
    // The negated test also sends a NaN distance to the start; on both early returns the caller's
    // step stays as it was.
    if (steps_.empty() || !(s > 0.0)) return {0, 0.0};
    if (s >= length()) return {segmentCount_ - 1, 1.0};
    step = stepHolding(s, step);
    const double x = solveWithin(steps_[step], s, 0.0, 1.0);
    // Step 130 is step 2 of segment 2, so t is (2 + x) / 64.
    const int m = step % kStepsPerSegment;
    return {step / kStepsPerSegment, (m + x) / kStepsPerSegment};
}

// The step q with distances[q] <= s < distances[q + 1], for 0 < s < length().
int ArcLengthTable::stepHolding(double s, int hint) const {
    const int last = static_cast<int>(steps_.size()) - 1;
    for (int q = std::clamp(hint, 0, last); q <= std::min(hint + 1, last); ++q)
        if (distances_[q] <= s && s < distances_[q + 1]) return q;
    // Taking the first boundary above s passes over steps of zero length, whose two boundaries are
    // equal.
    const auto above = std::upper_bound(distances_.begin(), distances_.end(), s);
    return std::clamp(static_cast<int>(above - distances_.begin()) - 1, 0, last);
}

// Newton's method kept inside a shrinking bracket; a step that leaves the
// bracket, or a flat interpolant, falls back to bisection.
double ArcLengthTable::solveWithin(const Step& step, double s, double lo, double hi) {
    // The first guess is where the straight line between the bracket's ends reaches s.
    const double rise = step.value(hi) - step.value(lo);
    double x = rise > 0 ? std::clamp((s - step.value(lo)) / rise, lo, hi) : lo;
    for (int i = 0; i < 60; ++i) {
        const double f = step.value(x) - s;
        if (f == 0.0) break;
        (f > 0 ? hi : lo) = x;
        const double slope = step.slope(x);
        double next = slope > 0 ? x - f / slope : 0.5 * (lo + hi);
        // Written as a negation so that a NaN also falls back to the midpoint.
        if (!(next >= lo && next <= hi)) next = 0.5 * (lo + hi);
        if (std::abs(next - x) <= 1e-12) return next;  // the next step would be below 1e-20
        x = next;
    }
    return x;
}

}  // namespace kestrune
