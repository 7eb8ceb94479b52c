// Drawing each joint's bones, skin and sphere under its transform from the pose.
#include "render/JointDrawing.h"

#include "motion/FigurePose.h"
#include "render/DetailedSphere.h"
#include "render/FigureMaterials.h"
#include "render/GLHelpers.h"
#include "render/ModelviewSave.h"
#include "math/BoundBox.h"

#include <GL/gl.h>

namespace kestrune {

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

void drawBones(const BVHNode& joint, int frame, int shadowPass) {
    apply(kBoneMaterial, shadowPass);
    glBegin(GL_LINES);
    for (const auto& child : joint.children) {
        const Vector3 to = child->translationAt(frame);
        glVertex3d(0.0, 0.0, 0.0);
        glVertex3d(to.x, to.y, to.z);
    }
    glEnd();
}

// One ellipsoid per bone, spanning it from the joint to the child's origin,
// one tenth of the bone length across.
void drawSkin(const BVHNode& joint, int frame, int shadowPass) {
    apply(kSkinMaterial, shadowPass);
    for (const auto& child : joint.children) {
        ModelviewSave saved;
        const Vector3 bone = child->translationAt(frame);
        bone.glRotateZToward();
        const double h = bone.length() / 2.0;
        glTranslated(0.0, 0.0, h);
        glScaled(0.2 * h, 0.2 * h, h);
        drawSphere(unitSphere(), shadowPass);
    }
}

// Adds the joint's origin and its children's origins under the current matrix.
void extendBox(BoundBox& box, const BVHNode& joint, int frame) {
    GLdouble m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    box.extend(m[12], m[13], m[14]);
    for (const auto& child : joint.children) {
        const Vector3 at = child->translationAt(frame);
        double x, y, z;
        transformPoint(m, at.x, at.y, at.z, x, y, z);
        box.extend(x, y, z);
    }
}
}  // namespace

void JointDrawing::draw(const FigurePose& pose, BoundBox* box) const {
    GLdouble caller[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, caller);
    const std::size_t reached = pose.failedNode() == FigurePose::kNoNode ? pose.size() : pose.failedNode();
    for (std::size_t i = 0; i < reached; ++i) {
        const BVHNode& joint = pose.node(i);
        if (joint.isLeaf()) continue;
        GLdouble transform[16];
        pose.transform(i).toMatrix(transform);
        glLoadMatrixd(caller);
        glMultMatrixd(transform);
        if (skeleton) drawBones(joint, pose.frame(), shadowPass);
        if (skin) drawSkin(joint, pose.frame(), shadowPass);
        if (joints) {
            apply(kJointMaterial, shadowPass);
            drawSphere(jointSphere(jointRadius), shadowPass);
        }
        if (box) extendBox(*box, joint, pose.frame());
    }
    glLoadMatrixd(caller);
}

}  // namespace kestrune
