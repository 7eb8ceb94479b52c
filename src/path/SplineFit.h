// Fitting the path's control points: least squares to samples, a stroke, one point more or fewer.
#pragma once

#include "math/Vector3.h"
#include "path/CubicSegment.h"

#include <vector>

namespace kestrune {

// The path's curve through n >= 4 points (the open uniform cubic B-spline
// with its phantom end points, as PathEdit walks it) as a function of one
// parameter u in [0, n - 1]: segment floor(u) at t = u - floor(u).
Vector3 pathCurvePoint(const std::vector<Vector3>& points, double u);
std::vector<CubicSegment> pathSegments(const std::vector<Vector3>& points);

// The n points whose curve passes nearest, in least squares, to samples[m]
// at parameters[m] (each in [0, n - 1]); the first and the last point are
// the first and the last sample, where the curve starts and ends. Empty when
// n < 4 or there are fewer than two samples.
std::vector<Vector3> fitPathPoints(const std::vector<Vector3>& samples, const std::vector<double>& parameters,
                                   int n);
// The same, then `rounds` times: every sample's parameter moved to its
// nearest point on the fitted curve, and the fit made again.
std::vector<Vector3> fitPathPointsRefined(const std::vector<Vector3>& samples, std::vector<double> parameters, int n,
                                          int rounds);

// The parameter of the curve point nearest `near`, measured horizontally.
double nearestPathParameter(const std::vector<Vector3>& points, const Vector3& near);

// One point more: a knot inserted at u, the point it brings (index
// insertedPointIndex(u)) near the curve there, and all of them refitted to
// dense samples of the curve as it is, so that it moves as little as it can.
std::vector<Vector3> pointsWithInsertion(const std::vector<Vector3>& points, double u);
int insertedPointIndex(const std::vector<Vector3>& points, double u);
// The points at these indices gone, the rest refitted the same way; the
// curve keeps its ends. Empty when fewer than 4 would remain.
std::vector<Vector3> pointsWithout(const std::vector<Vector3>& points, const std::vector<int>& indices);
// n points whose curve follows the stroke (a polyline), from its first point
// to its last, evenly spread along it. Empty when the stroke has no length.
std::vector<Vector3> pointsAlongStroke(const std::vector<Vector3>& stroke, int n);

}  // namespace kestrune
