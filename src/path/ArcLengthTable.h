// ArcLengthTable: distance along a chain of cubic segments, and the parameter at a distance.
#pragma once

#include "path/CubicSegment.h"

#include <vector>

namespace kestrune {

// Distance travelled along a chain of cubic segments from the start of the
// first. Each segment is cut into a fixed number of equal parameter steps;
// the distance at every step boundary comes from Gauss-Legendre quadrature,
// and between boundaries from the cubic Hermite interpolant of the distances
// and speeds there. The same interpolant serves both directions, so that
// parameterAt(distanceAt(u)) gives u back to rounding.
class ArcLengthTable {
public:
    static constexpr int kStepsPerSegment = 64;

    explicit ArcLengthTable(const std::vector<CubicSegment>& segments);

    double length() const { return distances_.empty() ? 0.0 : distances_.back(); }
    double distanceAt(CurveParameter u) const;
    // The parameter at which the distance s is reached, s clamped into
    // [0, length()]; found by binary search over the steps, then a safeguarded
    // Newton solve within the step.
    CurveParameter parameterAt(double s) const;
    // The same, for a run of growing distances: step carries the step found
    // by the previous call and is tried (with the one after it) before the
    // search.
    CurveParameter parameterAt(double s, int& step) const;

private:
    struct Step {
        double c[4];  // c0 + c1 x + c2 x^2 + c3 x^3 over x in [0, 1]
        double value(double x) const { return c[0] + x * (c[1] + x * (c[2] + x * c[3])); }
        double slope(double x) const { return c[1] + x * (2 * c[2] + x * 3 * c[3]); }
    };
    static double solveWithin(const Step& step, double s, double lo, double hi);
    int stepHolding(double s, int hint) const;

    int segmentCount_ = 0;
    std::vector<double> distances_;  // at each step boundary
    std::vector<Step> steps_;
};

}  // namespace kestrune
