// BSplineCurve: a cubic B-spline on any knots, evaluated by de Boor's rule, with knot insertion.
#pragma once

#include "math/Vector3.h"

#include <vector>

namespace kestrune {

// A cubic B-spline on a knot vector of its own: control points P0..P(m-1)
// and m + 4 knots; the curve runs over [knot 3, knot m]. The root path is
// the case of uniform knots with its phantom end points (ofPath).
class BSplineCurve {
public:
    // The path's curve through these points (at least 4): the phantom end
    // points around them and the knots -3, -2, ..., n + 2, so that the curve
    // runs over [0, n - 1] and segment i over [i, i + 1].
    static BSplineCurve ofPath(const std::vector<Vector3>& points);

    double start() const { return knots_[3]; }
    double end() const { return knots_[knots_.size() - 4]; }
    Vector3 pointAt(double u) const;
    // Boehm's insertion of the knot u (start < u < end): one control point
    // more, the same curve.
    void insertKnot(double u);

    const std::vector<double>& knots() const { return knots_; }
    const std::vector<Vector3>& controlPoints() const { return points_; }
    // The knots from start to end: where the curve's pieces meet.
    std::vector<double> breakpoints() const;

private:
    // The s with knot s <= u < knot s + 1, kept within the curve's pieces.
    int spanOf(double u) const;

    std::vector<double> knots_;
    std::vector<Vector3> points_;
};

}  // namespace kestrune
