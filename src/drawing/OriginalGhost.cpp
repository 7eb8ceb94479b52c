/*
 * Draws the root's own samples as a line and the figure's pose as translucent bones placed on
 * them, beside the edited motion. The path's vertices are kept between draws and rebuilt when
 * their source changes, while the pose is evaluated at each draw. Both draws set their OpenGL
 * state through one scoped object.
 */
#include "drawing/OriginalGhost.h"

#include "bvh/BVHFigure.h"
#include "drawing/GLHelpers.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

namespace {
const GLfloat kGhostColour[4] = {0.75f, 0.75f, 0.75f, 0.45f};
const GLfloat kPathColour[4] = {0.6f, 0.6f, 0.6f, 0.8f};
constexpr double kPi = 3.14159265358979323846;

// Unlit, blended over what is drawn, tested against the depth buffer but
// not written into it, so that the edited figure shows through.
class GhostState {
public:
    // The bits cover all that the body changes: lighting and blending switches, colour, blend
    // function and depth mask. They are saved before the body runs.
    explicit GhostState(const GLfloat colour[4]) : saved_(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) {
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glColor4fv(colour);
    }

private:
    AttribSave saved_;
};
}  // namespace

void OriginalGhost::drawPath(const BVHFigure& figure) {
    if (!figure.root) return;
    const std::vector<Vector3>& samples = figure.root->data.positions;
    // Address and count are compared too, since another figure's samples could come with an equal
    // revision.
    if (revision_ != figure.tracksRevision() || samples_ != samples.data() || count_ != samples.size()) {
        std::vector<GLdouble> xyz;
        xyz.reserve(3 * samples.size());
        for (const Vector3& p : samples) xyz.insert(xyz.end(), {p.x, p.y, p.z});
        path_.assign(std::move(xyz));
        revision_ = figure.tracksRevision();
        samples_ = samples.data();
        count_ = samples.size();
    }
    const GhostState state(kPathColour);
    path_.draw();
}

// The pose as drawn, moved back from the edited placement to the root's own
// sample: g = sample + Ry(-yaw) (p - placement).
void OriginalGhost::drawFigure(const BVHFigure& figure, int frameIndex) {
    if (!figure.root || frameIndex < 0 || frameIndex >= static_cast<int>(figure.root->data.positions.size()))
        return;
    if (pose_.evaluate(figure, frameIndex) != 0 || pose_.size() == 0) return;
    const Vector3 sample = figure.root->data.positions[static_cast<std::size_t>(frameIndex)];
    const Vector3 placed = figure.getRootPosition(frameIndex);
    // Must match the yaw drawFigure of the figure applies, which is none while adjustRotation is
    // off.
    const double yaw = figure.adjustRotation ? figure.yawTrack[static_cast<std::size_t>(frameIndex)].y : 0.0;
    const double c = std::cos(yaw * kPi / 180), s = std::sin(yaw * kPi / 180);
    auto original = [&](std::size_t i) {
        const Vector3 d = pose_.position(i).minus(placed);
        // The inverse of glRotated about y: at yaw 90, c = 0 and s = 1, so a drawn offset (0, 0,
        // -1) returns to (1, 0, 0). Height is unaffected by the turn.
        return Vector3(sample.x + c * d.x - s * d.z, sample.y + d.y, sample.z + s * d.x + c * d.z);
    };
    const GhostState state(kGhostColour);
    glBegin(GL_LINES);
    for (std::size_t i = 0; i < pose_.size(); ++i) {
        // A node without a parent ends no bone; it serves only as the start of its children's
        // lines.
        if (pose_.parent(i) == FigurePose::kNoNode) continue;
        const Vector3 a = original(pose_.parent(i)), b = original(i);
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
    }
    glEnd();
}
