// Applies a joint's rotation sample at a frame to the GL matrix, in its channel order.
#include "motion/DataContainer.h"

#include "motion/JointWalkReports.h"

#include <GL/gl.h>

namespace kestrune {

int DataContainer::pushRotation(int frameIndex) const {
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= rotations.size()) return kCodeFrameOutOfRange;
    const Vector3& r = rotations[frameIndex];
    for (int i = 0; i < format.channelCount(); ++i) {
        const ChannelDesc& c = format.channels[i];
        if (c.type != ChannelType::ROTATE) continue;
        switch (c.axis) {
            case 0: glRotated(r.x, 1.0, 0.0, 0.0); break;
            case 1: glRotated(r.y, 0.0, 1.0, 0.0); break;
            case 2: glRotated(r.z, 0.0, 0.0, 1.0); break;
            default:
                reportBadRotationAxis();
                return kCodeBadAxis;
        }
    }
    return 0;
}

}  // namespace kestrune
