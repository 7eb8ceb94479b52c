/*
 * Walks the joint tree recursively to size, read and draw a motion. Each walk handles a joint
 * before its children, and while reading or drawing a nonzero code stops it and is passed up
 * unchanged. When drawing, the OpenGL modelview matrix carries the position down the tree, so a
 * joint's offset and rotation must be applied before its bones, skin, sphere or box points.
 */
#include "bvh/BVHNode.h"

#include "bvh/JointWalkReports.h"
#include "drawing/ModelviewSave.h"
#include "geometry/BoundBox.h"
#include "drawing/GLHelpers.h"
#include "drawing/DetailedSphere.h"

#include <GL/gl.h>

namespace {
constexpr Material kBoneMaterial = {
    {0.85f, 0.85f, 0.95f}, {0.1f, 0.3f, 0.1f, 1.0f}, {0.1f, 0.1f, 1.0f, 1.0f}, {0.7f, 0.7f, 0.7f, 0.0f}};
constexpr Material kSkinMaterial = {
    {0.9f, 0.9f, 0.1f}, {0.1f, 0.3f, 0.1f, 1.0f}, {0.9f, 0.9f, 0.05f, 1.0f}, {0.3f, 0.3f, 0.2f, 0.0f}};
constexpr Material kJointMaterial = {
    {1.0f, 0.0f, 0.0f}, {0.1f, 0.3f, 0.1f, 1.0f}, {0.9f, 0.2f, 0.2f, 1.0f}, {0.9f, 0.9f, 0.9f, 0.0f}};

void apply(const Material& m, int shadowPass) {
    applyMaterial(shadowPass != 0, m, GL_LIGHT0);
}

const DetailedSphere& jointSphere(double radius) {
    return DetailedSphere::shared(static_cast<GLfloat>(radius), 16, 12);
}

const DetailedSphere& unitSphere() {
    static const DetailedSphere sphere(1.0f, 16, 12);
    return sphere;
}
}  // namespace

// Children are released from an explicit list rather than by recursion, so
// that no tree, however deep, can exhaust the call stack.
BVHNode::~BVHNode() {
    std::vector<std::unique_ptr<BVHNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<BVHNode> node = std::move(pending.back());
        pending.pop_back();
        // The node's children move to the list before it dies at the end of this pass, so its own
        // destructor finds nothing left to release.
        for (auto& child : node->children) pending.push_back(std::move(child));
        node->children.clear();
    }
}

int BVHNode::setName(StrVec tokens) {
    name.clear();
    // Starts at 1 to skip the keyword and joins without separators: JOINT Left Arm gives LeftArm,
    // and a lone keyword gives an empty name.
    for (std::size_t i = 1; i < tokens.size(); ++i) name += tokens[i];
    return 0;
}

int BVHNode::setOffset(StrVec tokens) {
    if (tokens.size() < 4) {
        reportError("DataContainer::setData()", "Not enough values in offset string to fill offsets.");
        return 11;
    }
    offset = Vector3(toDouble(tokens[1]), toDouble(tokens[2]), toDouble(tokens[3]));
    return 0;
}

void BVHNode::allocateFrames(int n) {
    if (isLeaf()) return;
    data.allocate(n);
    for (auto& child : children) child->allocateFrames(n);
}

int BVHNode::readFrameData(const StrVec& tokens, int& index) {
    if (isLeaf()) return 0;
    const int code = data.setData(tokens, index);
    if (code != 0) return code;
    for (auto& child : children) {
        // index is shared by reference through the whole walk, so each joint goes on in the line
        // where the one before it stopped.
        const int childCode = child->readFrameData(tokens, index);
        if (childCode != 0) return childCode;
    }
    return 0;
}

int BVHNode::drawFrame(int frameIndex, int shadowPass, bool showSkeleton, bool showSkin,
                       bool showJoints, BoundBox* box, double jointRadius) const {
    if (isLeaf()) return 0;
    ModelviewSave saved;
    // The offset comes first because it is measured in the parent's axes; the rotation then turns
    // only what is drawn from this joint's origin on.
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
        jointSphere(jointRadius).draw();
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

// A leaf returns from drawFrame() at once, so the line to an End Site is drawn here, by its
// parent.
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
        // h is half the bone: for a length of 10 the centre moves 5 along the turned z axis and
        // the radii become 1, 1 and 5, so the ellipsoid runs from 0 to 10.
        const double h = child->offset.length() / 2.0;
        glTranslated(0.0, 0.0, h);
        glScaled(0.2 * h, 0.2 * h, h);
        unitSphere().draw();
    }
}

// Adds this joint's origin and its children's origins, in the coordinates of
// the matrix the walk started under.
void BVHNode::extendBox(BoundBox& box) const {
    GLdouble m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // Column-major order puts the translation, which is this joint's origin, in elements 12 to 14.
    box.extend(m[12], m[13], m[14]);
    for (const auto& child : children) {
        double x, y, z;
        transformPoint(m, child->offset.x, child->offset.y, child->offset.z, x, y, z);
        box.extend(x, y, z);
    }
}
