// Expressing the drawn yaw in the root's own rotation channels, so a saved file shows what was drawn.
#pragma once

#include "motion/DataFormat.h"
#include "math/Vector3.h"

namespace kestrune {

// The figure is drawn turned by a yaw about the vertical axis, applied outside
// the root's own rotations. These functions express that turn in the root's
// channels, so that a saved file shows what was drawn.

// v turned by yawDegrees about +Y, as glRotated(yaw, 0, 1, 0) turns it.
Vector3 turnAboutY(const Vector3& v, double yawDegrees);

// Replaces the rotation sample `angles` (degrees, by axis) of a joint with
// the schema `format` by the angles, in the same channel order, of the turn
// by yawDegrees followed by the original rotation; among equivalent angle
// triples the one nearest the original values is chosen. A yaw of exactly 0
// leaves the angles untouched; a schema whose first rotation is Yrotation, or
// whose other rotation values are 0, gets exactly y + yaw. Returns false (and
// leaves the angles) when the schema's rotation channels cannot express the
// turn: no rotation channel, or fewer than three distinct rotation axes.
bool turnRotation(const DataFormat& format, Vector3& angles, double yawDegrees);

// The rotation axes of a schema in channel order, when it has exactly three
// distinct ones; false otherwise.
bool threeRotationAxes(const DataFormat& format, int axes[3]);

// Replaces `angles` (degrees, by axis) by the angles about the three axes, in
// that order (from threeRotationAxes), of the rotation m (rows by columns,
// turning column vectors, as a joint's channels compose it, the first axis
// outermost); among equivalent triples the one nearest the previous values.
void setRotationAngles(const int axes[3], const double m[3][3], Vector3& angles);

// The same in two steps, so that many arc tangents can be taken at once:
// rotationTangents gives the pairs (y, x) whose atan2 are the three angles
// before the choice among equivalent triples, or false (nothing written) in
// gimbal lock, where setRotationAngles alone decides; setRotationAnglesFrom
// then sets `angles` from those arc tangents (radians), nearest its values.
bool rotationTangents(const int axes[3], const double m[3][3], double y[3], double x[3]);
void setRotationAnglesFrom(const int axes[3], const double radians[3], Vector3& angles);

}  // namespace kestrune
