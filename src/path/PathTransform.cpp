// Moving, turning and scaling the path's points about a pivot.
#include "path/PathTransform.h"

#include <cmath>
#include <numbers>

namespace kestrune {

// Takes the pivot once from the untransformed points, so that every point turns and scales about
// the same place. An empty list returns early, before front(), back() or the division by the
// count.
Vector3 pivotOf(const std::vector<Vector3>& points, PathPivot pivot) {
    if (points.empty()) return {};
    if (pivot == PathPivot::First) return points.front();
    if (pivot == PathPivot::Last) return points.back();
    Vector3 sum;
    for (const Vector3& p : points) sum.set(sum.x + p.x, sum.y + p.y, sum.z + p.z);
    const double n = static_cast<double>(points.size());
    return {sum.x / n, sum.y / n, sum.z / n};
}

// At 90 degrees the sine is 1 and the cosine about 0, so (0, y, 1) becomes (1, y, 0).
Vector3 turnedAboutY(const Vector3& v, double degrees) {
    const double radians = degrees * (std::numbers::pi / 180.0);
    const double s = std::sin(radians), c = std::cos(radians);
    return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}

std::vector<Vector3> transformedPoints(const std::vector<Vector3>& points, const PathTransform& t) {
    const Vector3 pivot = pivotOf(points, t.pivot);
    std::vector<Vector3> moved;
    moved.reserve(points.size());
    for (const Vector3& p : points) {
        // The offset is added after scaling and so stays unscaled: without a turn, x = 5 about
        // pivot 2 with scale 2 and offset 1 gives 2 + 6 + 1 = 9.
        const Vector3 turned = turnedAboutY(p.minus(pivot), t.degrees).scaled(t.scale);
        moved.push_back(pivot.plus(turned).plus(t.offset));
    }
    return moved;
}

}  // namespace kestrune
