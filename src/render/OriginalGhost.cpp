// The ghost's unlit blended state, its path line and its skeleton moved back to the root's samples.
#include "render/OriginalGhost.h"

#include "motion/BVHFigure.h"
#include "motion/PoseReuse.h"
#include "render/GLHelpers.h"

#include <GL/gl.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kestrune {

namespace {
const GLfloat kGhostColour[4] = {0.75f, 0.75f, 0.75f, 0.45f};
const GLfloat kPathColour[4] = {0.6f, 0.6f, 0.6f, 0.8f};

// Unlit and blended over what is drawn before it (the edited figure shows
// through); it writes depth, so that the floor drawn later covers it only
// where it is under the floor.
class GhostState {
public:
    explicit GhostState(const GLfloat colour[4]) : saved_(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT) {
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4fv(colour);
    }

private:
    AttribSave saved_;
};
}  // namespace

void OriginalGhost::drawPath(const BVHFigure& figure) {
    if (!figure.root) return;
    const std::vector<Vector3>& samples = figure.root->data.positions;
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
const std::vector<Vector3>& OriginalGhost::place(const BVHFigure& figure, int frameIndex) {
    places_.clear();
    parents_.clear();
    if (!figure.root || frameIndex < 0 || frameIndex >= figure.numFrames ||
        frameIndex >= static_cast<int>(figure.root->data.positions.size()))
        return places_;
    const PoseReuse::Posed posed = PoseReuse::pose(figure, frameIndex);
    if (posed.code != 0) return places_;
    const FigurePose& pose = posed.pose;
    const std::size_t k = static_cast<std::size_t>(frameIndex);
    const Vector3 sample = figure.root->data.positions[k];
    const Vector3 placed = figure.getRootPosition(frameIndex);
    const double yaw = figure.adjustRotation ? figure.yawTrack[k].y * std::numbers::pi / 180 : 0.0;
    const double c = std::cos(yaw), s = std::sin(yaw);
    for (std::size_t i = 0; i < pose.size(); ++i) {
        const Vector3 d = pose.position(i).minus(placed);
        places_.emplace_back(sample.x + c * d.x - s * d.z, sample.y + d.y, sample.z + s * d.x + c * d.z);
        parents_.push_back(pose.parent(i));
    }
    return places_;
}

void OriginalGhost::drawFigure(const BVHFigure& figure, int frameIndex) {
    const std::vector<Vector3>& places = place(figure, frameIndex);
    if (places.empty()) return;
    const GhostState state(kGhostColour);
    glBegin(GL_LINES);
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (parents_[i] == FigurePose::kNoNode) continue;
        const Vector3& a = places[parents_[i]];
        const Vector3& b = places[i];
        glVertex3d(a.x, a.y, a.z);
        glVertex3d(b.x, b.y, b.z);
    }
    glEnd();
}

}  // namespace kestrune
