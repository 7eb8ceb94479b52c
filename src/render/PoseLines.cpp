// Counting a figure's nodes against the budget and drawing its pose as vertex-array lines and points.
#include "render/PoseLines.h"

#include "motion/BVHFigure.h"
#include "motion/FigurePose.h"
#include "render/FigureMaterials.h"
#include "render/GLHelpers.h"
#include "math/BoundBox.h"

namespace kestrune {

namespace {
constexpr GLfloat kJointPointSize = 3.0f;

// Counts the nodes of the subtree but gives up just past the limit, so the result is exact up to
// limit and limit + 1 for anything larger. With limit 2, a node with three leaves goes 1, 2, 3 and
// a further child would not be visited.
std::size_t countUpTo(const BVHNode& node, std::size_t limit) {
    std::size_t count = 1;
    for (const auto& child : node.children) {
        // Must come before the subtraction below: limit - count is unsigned and would wrap to a
        // huge budget once count passed limit.
        if (count > limit) break;
        count += countUpTo(*child, limit - count);
    }
    return count;
}

void push(std::vector<GLdouble>& vertices, const Vector3& p) {
    vertices.insert(vertices.end(), {p.x, p.y, p.z});
}

// OpenGL reads the vector during glDrawArrays, so the caller may refill it as soon as this
// returns.
void drawArray(GLenum mode, const std::vector<GLdouble>& vertices) {
    if (vertices.empty()) return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_DOUBLE, 0, vertices.data());
    glDrawArrays(mode, 0, static_cast<GLsizei>(vertices.size() / 3));
    glDisableClientState(GL_VERTEX_ARRAY);
}
}  // namespace

bool PoseLines::exceedsBudget(const BVHFigure& figure) {
    // A figure without a root is within the budget, and so is one of exactly kDetailedNodeBudget
    // nodes.
    return figure.root && countUpTo(*figure.root, kDetailedNodeBudget) > kDetailedNodeBudget;
}

void PoseLines::draw(const FigurePose& pose, int shadowPass, bool skeleton, bool skin, bool joints,
                     BoundBox* box) {
    // Lit lines and points would all take the one current normal's shade.
    const AttribSave saved(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    if (skeleton || skin) drawBones(pose, shadowPass != 0, skeleton);
    if (joints) drawJoints(pose, shadowPass != 0);
    // The box grows even when all three drawing flags are off.
    if (box) pose.extendBox(*box);
}

void PoseLines::drawBones(const FigurePose& pose, bool shadow, bool skeleton) {
    vertices_.clear();
    for (std::size_t i = 0; i < pose.size(); ++i) {
        const std::size_t parent = pose.parent(i);
        // A node without a parent has no bone, and kNoNode must not reach position() as an index.
        if (parent == FigurePose::kNoNode) continue;
        push(vertices_, pose.position(parent));
        push(vertices_, pose.position(i));
    }
    // When bones and skin are both shown, the bone material wins.
    applyMaterial(shadow, skeleton ? kBoneMaterial : kSkinMaterial, GL_LIGHT0);
    drawArray(GL_LINES, vertices_);
}

void PoseLines::drawJoints(const FigurePose& pose, bool shadow) {
    vertices_.clear();
    // Leaves get no point, though the bone lines still run to them.
    for (std::size_t i = 0; i < pose.size(); ++i)
        if (!pose.node(i).isLeaf()) push(vertices_, pose.position(i));
    applyMaterial(shadow, kJointMaterial, GL_LIGHT0);
    // The caller's GL_ENABLE_BIT save does not cover the point size, so it is saved here.
    const AttribSave saved(GL_POINT_BIT);
    glPointSize(kJointPointSize);
    drawArray(GL_POINTS, vertices_);
}

}  // namespace kestrune
