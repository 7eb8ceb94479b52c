// The cross-fade of a range's last frames into the frames before its first: rotations, positions, the root's tilt and height.
#include "motion/LoopBlend.h"

#include "math/Quaternion.h"
#include "motion/BVHFigure.h"
#include "motion/EulerQuaternion.h"
#include "motion/FrameCopy.h"
#include "motion/FramedJoints.h"
#include "motion/RootTurn.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kestrune {

namespace {
constexpr double kFallbackFrameTime = 1.0 / 30.0;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

double smoothStep(double x) { return x * x * (3.0 - 2.0 * x); }

// Where the frames of the cross-fade come from: tail frame k (0 to blend - 1,
// the copy's frame count - blend + k) fades into clip frame
// target(k) = first - blend + k, which is before the clip when negative.
struct Fade {
    int first;
    int count;
    int blend;

    int copyFrame(int k) const { return count - blend + k; }
    int target(int k) const { return first - blend + k; }
    double weight(int k) const { return smoothStep(static_cast<double>(k + 1) / blend); }
    // The last clip frame the fade reads: a target, or its mirror image.
    int deepest() const { return std::max(first + count - 1, blend - first); }
};

// The heading of a turn: about +Y, where it takes +Z (+X is +90 degrees).
double headingDegrees(const Quaternion& q) {
    const Vector3 forward = q.rotate(Vector3(0, 0, 1));
    return std::atan2(forward.x, forward.z) * kDegreesPerRadian;
}

Quaternion withoutHeading(const Quaternion& q) { return Quaternion::aboutAxis(1, -headingDegrees(q)) * q; }

// A joint's turn at clip frame t; before the clip, the first frame's turn
// undone by the turn from it to frame -t (time mirrored about frame 0).
class TurnSource {
public:
    TurnSource(const DataContainer& data, bool root) : data_(data), root_(root) {}

    Quaternion at(int t) const {
        if (t >= 0) return turn(t);
        const Quaternion start = turn(0);
        return start * turn(-t).conjugate() * start;
    }

private:
    Quaternion turn(int frame) const {
        const Quaternion q = eulerToQuaternion(data_.format, data_.rotations[frame]);
        return root_ ? withoutHeading(q) : q;
    }

    const DataContainer& data_;
    bool root_;
};

// A value of a track at clip frame t, mirrored about frame 0 before it.
Vector3 valueAt(const std::vector<Vector3>& values, int t) {
    if (t >= 0) return values[t];
    return values[0].scaled(2.0).minus(values[-t]);
}

// The other's angles by whole turns nearest to the reference.
Vector3 nearestTurns(const Vector3& other, const Vector3& reference) {
    auto near = [](double value, double to) { return value + 360.0 * std::round((to - value) / 360.0); };
    return {near(other.x, reference.x), near(other.y, reference.y), near(other.z, reference.z)};
}

Vector3 mix(const Vector3& a, const Vector3& b, double w) { return a.plus(b.minus(a).scaled(w)); }

bool holds(const std::vector<Vector3>& values, int frames) { return values.size() >= static_cast<std::size_t>(frames); }

void blendRotations(const DataContainer& source, DataContainer& copy, bool root, const Fade& fade) {
    int axes[3];
    const bool threeAxes = threeRotationAxes(copy.format, axes);
    const TurnSource targets(source, root);
    for (int k = 0; k < fade.blend; ++k) {
        Vector3& angles = copy.rotations[fade.copyFrame(k)];
        const double w = fade.weight(k);
        if (!threeAxes) {
            Vector3 target = nearestTurns(valueAt(source.rotations, fade.target(k)), angles);
            if (root) target.y = angles.y;  // its heading, about Y, goes on
            angles = mix(angles, target, w);
            continue;
        }
        const Quaternion own = eulerToQuaternion(copy.format, angles);
        Quaternion blended = Quaternion::slerp(root ? withoutHeading(own) : own, targets.at(fade.target(k)), w);
        // The arc between two turns without heading may leave a little.
        if (root) blended = Quaternion::aboutAxis(1, headingDegrees(own)) * withoutHeading(blended);
        double m[3][3];
        blended.toMatrix(m);
        setRotationAngles(axes, m, angles);
    }
}

void blendPositions(const DataContainer& source, DataContainer& copy, const Fade& fade) {
    for (int k = 0; k < fade.blend; ++k) {
        Vector3& position = copy.positions[fade.copyFrame(k)];
        position = mix(position, valueAt(source.positions, fade.target(k)), fade.weight(k));
    }
}

// The root's drawn height fades; its way over the ground goes on.
void blendRootHeight(const BVHFigure& figure, BVHFigure& copy, const Fade& fade) {
    const int frames = fade.deepest() + 1;
    if (figure.root->data.positions.empty() || !holds(figure.placementTrack, frames) ||
        (figure.adjustOffsets && !holds(figure.offsetTrack, frames)))
        return;
    std::vector<Vector3> drawn(frames);
    for (int f = 0; f < frames; ++f) drawn[f] = figure.getRootPosition(f);
    for (int k = 0; k < fade.blend; ++k) {
        const int frame = fade.copyFrame(k);
        const double height = valueAt(drawn, fade.target(k)).y;
        copy.placementTrack[frame].y += fade.weight(k) * (height - drawn[fade.first + frame].y);
    }
}

}  // namespace

int loopBlendFrames(const BVHFigure& figure, int count) {
    const double frameTime =
        std::isfinite(figure.frameTime) && figure.frameTime > 0 ? figure.frameTime : kFallbackFrameTime;
    if (count < 2) return 0;
    const double frames = std::round(std::min(kLoopBlendSeconds / frameTime, static_cast<double>(count)));
    return std::clamp(static_cast<int>(frames), 1, count / 2);
}

std::unique_ptr<BVHFigure> blendLoopEnds(const BVHFigure& figure, int first, int last) {
    std::unique_ptr<BVHFigure> copy = copyFrames(figure, first, last);
    if (!copy) return copy;
    const Fade fade{first, copy->numFrames, loopBlendFrames(figure, copy->numFrames)};
    if (fade.blend == 0) return copy;
    const int frames = fade.deepest() + 1;
    const std::vector<const BVHNode*> sources = framedJoints<const BVHNode>(*figure.root);
    const std::vector<BVHNode*> copies = framedJoints<BVHNode>(*copy->root);
    for (std::size_t j = 0; j < sources.size(); ++j) {
        const DataContainer& source = sources[j]->data;
        DataContainer& target = copies[j]->data;
        if (holds(source.rotations, frames) && holds(target.rotations, fade.count))
            blendRotations(source, target, j == 0, fade);
        if (j > 0 && holds(source.positions, frames) && holds(target.positions, fade.count))
            blendPositions(source, target, fade);
    }
    blendRootHeight(figure, *copy, fade);
    copy->tracksChanged();
    return copy;
}

}  // namespace kestrune
