// CubicSegment: one cubic piece of the root path in power form, and CurveParameter, a place on a chain.
#pragma once

#include "math/Vector3.h"

namespace kestrune {

// One cubic piece of the root path in power form:
// a[0] t^3 + a[1] t^2 + a[2] t + a[3] for t in [0, 1].
struct CubicSegment {
    Vector3 a[4];

    Vector3 point(double t) const { return cubicPoint(a, t); }
    Vector3 derivative(double t) const;
    double speed(double t) const;

    static Vector3 cubicPoint(const Vector3 a[4], double t);
};

// A place on a chain of segments: the segment's index and t within it.
struct CurveParameter {
    int segment = 0;
    double t = 0.0;
};

}  // namespace kestrune
