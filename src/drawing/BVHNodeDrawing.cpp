// The joint drawing: bones, skin and joint spheres down the tree through the
// OpenGL matrix stack, and the box the walk can measure on the way.
#include "bvh/BVHNode.h"

#include "bvh/JointWalkReports.h"
#include "drawing/DetailedSphere.h"
#include "drawing/FigureMaterials.h"
#include "drawing/GLHelpers.h"
#include "drawing/ModelviewSave.h"
#include "geometry/BoundBox.h"

#include <GL/gl.h>

namespace {
void apply(const Material& m, int shadowPass) {
    applyMaterial(shadowPass != 0, m, GL_LIGHT0);
}

const DetailedSphere& jointSphere(double radius) {
    return DetailedSphere::shared(static_cast<GLfloat>(radius), 16, 12);
}

// A shadow is the figure flattened onto the floor: its outline is enough.
void drawSphere(const DetailedSphere& sphere, int shadowPass) {
    if (shadowPass)
        sphere.drawFlattened();
    else
        sphere.draw();
}

const DetailedSphere& unitSphere() {
    static const DetailedSphere sphere(1.0f, 16, 12);
    return sphere;
}
}  // namespace

int BVHNode::drawFrame(int frameIndex, int shadowPass, bool showSkeleton, bool showSkin,
                       bool showJoints, BoundBox* box, double jointRadius) const {
    if (isLeaf()) return 0;
    ModelviewSave saved;
    offset.glTranslate();
    const int code = data.pushRotation(frameIndex);
    if (code != 0) {
        reportRotationFailed();
        return code;
    }
    if (showSkeleton) drawBones(shadowPass);
    if (showSkin) drawSkin(shadowPass);
    if (showJoints) {
        apply(kJointMaterial, shadowPass);
        drawSphere(jointSphere(jointRadius), shadowPass);
    }
    if (box) extendBox(*box);
    for (const auto& child : children) {
        const int childCode =
            child->drawFrame(frameIndex, shadowPass, showSkeleton, showSkin, showJoints, box,
                             jointRadius);
        if (childCode != 0) {
            reportChildFailed();
            return childCode;
        }
    }
    return 0;
}

void BVHNode::drawBones(int shadowPass) const {
    apply(kBoneMaterial, shadowPass);
    glBegin(GL_LINES);
    for (const auto& child : children) {
        glVertex3d(0.0, 0.0, 0.0);
        glVertex3d(child->offset.x, child->offset.y, child->offset.z);
    }
    glEnd();
}

// One ellipsoid per bone, spanning it from this joint to the child's origin,
// one tenth of the bone length across.
void BVHNode::drawSkin(int shadowPass) const {
    apply(kSkinMaterial, shadowPass);
    for (const auto& child : children) {
        ModelviewSave saved;
        child->offset.glRotateZToward();
        const double h = child->offset.length() / 2.0;
        glTranslated(0.0, 0.0, h);
        glScaled(0.2 * h, 0.2 * h, h);
        drawSphere(unitSphere(), shadowPass);
    }
}

// Adds this joint's origin and its children's origins, in the coordinates of
// the matrix the walk started under.
void BVHNode::extendBox(BoundBox& box) const {
    GLdouble m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    box.extend(m[12], m[13], m[14]);
    for (const auto& child : children) {
        double x, y, z;
        transformPoint(m, child->offset.x, child->offset.y, child->offset.z, x, y, z);
        box.extend(x, y, z);
    }
}
