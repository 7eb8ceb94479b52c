/*
 * Draws one frame of a figure as unlit GL lines and points: a line from each node to its parent,
 * and a point at each node that is not a leaf. draw evaluates the pose once, and the bone and
 * joint passes then read it. Both passes refill the same vertices_ buffer, so each must send its
 * array before the next one starts.
 */
#include "drawing/PoseLines.h"

#include "bvh/BVHFigure.h"
#include "drawing/FigureMaterials.h"
#include "drawing/GLHelpers.h"
#include "geometry/BoundBox.h"

namespace {
constexpr GLfloat kJointPointSize = 3.0f;

// Stops once the count passes limit, so a huge tree is never walked whole. The result is at most
// limit + 1: with limit 5 and count 3, the next child gets limit 2 and returns at most 3, which
// makes 6. The break keeps limit - count from wrapping below zero.
std::size_t countUpTo(const BVHNode& node, std::size_t limit) {
    std::size_t count = 1;
    for (const auto& child : node.children) {
        if (count > limit) break;
        count += countUpTo(*child, limit - count);
    }
    return count;
}

void push(std::vector<GLdouble>& vertices, const Vector3& p) {
    vertices.insert(vertices.end(), {p.x, p.y, p.z});
}

void drawArray(GLenum mode, const std::vector<GLdouble>& vertices) {
    if (vertices.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    // GL reads straight from the vector, so it must not change before glDrawArrays returns.
    glVertexPointer(3, GL_DOUBLE, 0, vertices.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
}
}  // namespace

bool PoseLines::exceedsBudget(const BVHFigure& figure) {
    return figure.root && countUpTo(*figure.root, kDetailedNodeBudget) > kDetailedNodeBudget;
}

int PoseLines::draw(const BVHFigure& figure, int frameIndex, int shadowPass, bool skeleton,
                    bool skin, bool joints, BoundBox* box) {
    const int code = pose_.evaluate(figure, frameIndex);
    // A pose without nodes draws nothing and leaves box untouched, but the caller still gets
    // evaluate's code.
    if (pose_.size() == 0) return code;
    // Lit lines and points would all take the one current normal's shade.
    const AttribSave saved(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    // Skin alone draws the same lines in the skin material; when both are set, the bone material
    // is used.
    if (skeleton || skin) drawBones(shadowPass != 0, skeleton);
    if (joints) drawJoints(shadowPass != 0);
    if (box) pose_.extendBox(*box);
    return code;
}

void PoseLines::drawBones(bool shadow, bool skeleton) {
    vertices_.clear();
    for (std::size_t i = 0; i < pose_.size(); ++i) {
        const std::size_t parent = pose_.parent(i);
        if (parent == FigurePose::kNoNode) continue;
        push(vertices_, pose_.position(parent));
        push(vertices_, pose_.position(i));
    }
    applyMaterial(shadow, skeleton ? kBoneMaterial : kSkinMaterial, GL_LIGHT0);
    drawArray(GL_LINES, vertices_);
}

void PoseLines::drawJoints(bool shadow) {
    vertices_.clear();
    for (std::size_t i = 0; i < pose_.size(); ++i)
        if (!pose_.node(i).isLeaf()) push(vertices_, pose_.position(i));
    applyMaterial(shadow, kJointMaterial, GL_LIGHT0);
    const AttribSave saved(GL_POINT_BIT);
    glPointSize(kJointPointSize);
    drawArray(GL_POINTS, vertices_);
}
