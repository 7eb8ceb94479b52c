// PathTransform: a move, turn and scale of the whole path about a pivot, and the points it gives.
#pragma once

#include "math/Vector3.h"

#include <vector>

namespace kestrune {

// The point a whole-path turn or scale keeps in place: the first point, the
// last, or the centre (the mean of the points).
enum class PathPivot { First, Last, Centre };

// Turn about the vertical axis through the pivot (degrees, from +Z towards
// +X, as headings run), then scale about the pivot (in every direction), then
// move by offset.
struct PathTransform {
    Vector3 offset;
    double degrees = 0;
    double scale = 1;
    PathPivot pivot = PathPivot::Centre;
};

Vector3 pivotOf(const std::vector<Vector3>& points, PathPivot pivot);
std::vector<Vector3> transformedPoints(const std::vector<Vector3>& points, const PathTransform& t);
// v turned about +Y by the given degrees.
Vector3 turnedAboutY(const Vector3& v, double degrees);

}  // namespace kestrune
