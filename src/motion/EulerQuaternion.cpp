// Composes a joint's Euler angles into a quaternion in its channel order.
#include "motion/EulerQuaternion.h"

namespace kestrune {

namespace {
double component(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
}  // namespace

Quaternion eulerToQuaternion(const DataFormat& format, const Vector3& angles) {
    Quaternion q;
    for (int i = 0; i < format.channelCount(); ++i) {
        const ChannelDesc& c = format.channels[i];
        if (c.type == ChannelType::ROTATE && c.axis >= 0 && c.axis <= 2) q = q * Quaternion::aboutAxis(c.axis, component(angles, c.axis));
    }
    return q;
}

}  // namespace kestrune
