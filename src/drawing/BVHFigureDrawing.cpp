// The figure drawn at a frame: placed, turned by its yaw, then the joint tree;
// and the line of the root's path.
#include "bvh/BVHFigure.h"

#include "bvh/ErrorReport.h"

#include <GL/gl.h>

int BVHFigure::drawFigure(int frameIndex, int shadowPass, BoundBox* box) const {
    return drawFigure(frameIndex, shadowPass, showSkeleton, showSkin, showJoints, box);
}

int BVHFigure::drawFigure(int frameIndex, int shadowPass, bool skeleton, bool skin, bool joints,
                          BoundBox* box) const {
    if (!root) return 14;
    if (frameIndex < 0 || frameIndex >= numFrames) {
        reportError("BVHFigure::drawFigure()", "Frameindex out of bound.");
        return 15;
    }
    getRootPosition(frameIndex).glTranslate();
    if (adjustRotation) glRotated(yawTrack[frameIndex].y, 0.0, 1.0, 0.0);
    return root->drawFrame(frameIndex, shadowPass, skeleton, skin, joints, box, jointRadius);
}

void BVHFigure::drawRootPath() const {
    if (!root) return;
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < numFrames; ++i) {
        const Vector3 p = getRootPosition(i);
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
}
