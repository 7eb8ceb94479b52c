// CameraFit: how far a camera must stand from what it looks at to see all of it.
#pragma once

#include "math/Vector3.h"

namespace kestrune {

// A perspective view: its vertical field of view in degrees and its width
// over its height.
struct ViewShape {
    double fieldOfView = 45;
    double aspect = 1;
};

// The distance from the centre of the box [low, high] at which a camera
// looking at that centre from the direction (azimuth, elevation), in the
// spherical degrees of GCamera, sees every corner of the box with this
// share of the view's half-width and half-height left free on each side.
double boxFittingDistance(const Vector3& low, const Vector3& high, double azimuth, double elevation,
                          const ViewShape& view, double margin);

// The distance from which a sphere of this radius shows whole from every
// direction, with the same free share.
double sphereFittingDistance(double radius, const ViewShape& view, double margin);

}  // namespace kestrune
