// The console reports printed when a walk over the joints stops at a joint it cannot turn.
#pragma once

// The console reports of a walk over the joints (drawing or measuring) that
// stops at a joint it cannot turn: the joint's own report, then one line for
// each joint above it.

#include "base/ErrorReport.h"

namespace kestrune {

inline void reportBadRotationAxis() {
    reportError("DataContainer::pushRotation()", "Invalid Index into Rotation Matrix Index");
}
inline void reportRotationFailed() {
    reportError("BVHNode::drawFrame(int frameIndex)", "Rotation Failed.  Double Pop Matrix.");
}
inline void reportChildFailed() {
    reportError("BVHNode::drawFrame(int frameIndex)", "Drawing Child frame Failed!");
}

}  // namespace kestrune
