/*
 * Turns the modelview matrix by one joint's angles at a frame, multiplying the rotations in
 * channel order; nothing is saved here, so the caller must restore the matrix, also after an error
 * code.
 */
#include "bvh/DataContainer.h"

#include "bvh/JointWalkReports.h"

#include <GL/gl.h>

int DataContainer::pushRotation(int frameIndex) const {
    if (frameIndex < 0 || static_cast<std::size_t>(frameIndex) >= rotations.size()) return kCodeFrameOutOfRange;
    const Vector3& r = rotations[frameIndex];
    // Order matters: channels Z, X, Y give Rz Rx Ry.
    for (int i = 0; i < format.channelCount(); ++i) {
        const ChannelDesc& c = format.channels[i];
        if (c.type != ROTATE) continue;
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
