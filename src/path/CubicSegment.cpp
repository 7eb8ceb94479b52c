// Evaluating a cubic segment's point, derivative and speed.
#include "path/CubicSegment.h"

#include <cmath>

namespace kestrune {

// Horner's scheme with the highest power first; t = 0 gives a[3], and t = 1 the sum of all four.
Vector3 CubicSegment::cubicPoint(const Vector3 a[4], double t) {
    return {((a[0].x * t + a[1].x) * t + a[2].x) * t + a[3].x,
            ((a[0].y * t + a[1].y) * t + a[2].y) * t + a[3].y,
            ((a[0].z * t + a[1].z) * t + a[2].z) * t + a[3].z};
}

Vector3 CubicSegment::derivative(double t) const {
    return {(3 * a[0].x * t + 2 * a[1].x) * t + a[2].x,
            (3 * a[0].y * t + 2 * a[1].y) * t + a[2].y,
            (3 * a[0].z * t + 2 * a[1].z) * t + a[2].z};
}

// The length of the derivative, per unit of t rather than per frame: a derivative of (3, 0, 4)
// gives 5. It is 0 where the derivative vanishes, so callers must not divide by it unchecked.
double CubicSegment::speed(double t) const {
    const double dx = (3 * a[0].x * t + 2 * a[1].x) * t + a[2].x;
    const double dy = (3 * a[0].y * t + 2 * a[1].y) * t + a[2].y;
    const double dz = (3 * a[0].z * t + 2 * a[1].z) * t + a[2].z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace kestrune
