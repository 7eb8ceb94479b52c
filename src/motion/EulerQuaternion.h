// eulerToQuaternion(): a joint's Euler angles as one quaternion, applied as the drawing applies them.
#pragma once

#include "math/Quaternion.h"
#include "motion/DataFormat.h"

namespace kestrune {

// The rotation of a joint's Euler angles (degrees, by axis) applied in its
// channel order, the first channel outermost, as the drawing applies them.
Quaternion eulerToQuaternion(const DataFormat& format, const Vector3& angles);

}  // namespace kestrune
