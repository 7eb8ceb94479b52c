#pragma once

#include "bvh/DataFormat.h"
#include "geometry/Vector3.h"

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

// Replaces `angles` (degrees, by axis) of a joint with the schema `format` by
// the angles, in the schema's channel order, of the rotation m (rows by
// columns, turning column vectors, as the joint's channels compose it, the
// first channel outermost); among equivalent triples the one nearest the
// previous values is chosen. Returns false (and leaves the angles) when the
// schema lacks three distinct rotation axes.
bool setRotationAngles(const DataFormat& format, const double m[3][3], Vector3& angles);
