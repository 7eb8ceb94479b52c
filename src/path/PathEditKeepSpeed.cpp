// The apply pass that keeps the motion's progress along the path: each frame
// goes to the distance along the current curve that it had travelled along
// the curve of the last store pass, so its speed and stride stay as captured
// wherever the curve was stretched or shortened. Its sway offset turns with
// the path (when the figure turns with it), so that the root keeps its stride
// relative to the way the figure faces. The figure turns about its root
// joint: a root OFFSET shifts the whole clip, so the joint keeps that shift
// from its place on the path instead of swinging round the path by it.
#include "path/PathEdit.h"

#include "bvh/BVHFigure.h"
#include "path/ArcLengthTable.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// Heading about the vertical axis in degrees, +Z is 0 and +X is +90, as
// headingAngle measures it but at a fraction of its cost.
double heading(const Vector3& v) { return std::atan2(v.x, v.z) * kDegrees; }

struct PathPlace {
    Vector3 point;
    Vector3 tangent;
};

// The place at distance s along the segments; past the end the path runs on
// along its end tangent.
PathPlace placeAt(const std::vector<CubicSegment>& segments, const ArcLengthTable& table, double s,
                  int& step) {
    if (s <= table.length()) {
        const CurveParameter u = table.parameterAt(s, step);
        const CubicSegment& segment = segments[u.segment];
        return {segment.point(u.t), segment.derivative(u.t)};
    }
    const CubicSegment& last = segments.back();
    const Vector3 tangent = last.derivative(1.0);
    const double speed = tangent.length();
    const Vector3 end = last.point(1.0);
    if (speed == 0.0) return {end, tangent};
    return {end.plus(tangent.scaled((s - table.length()) / speed)), tangent};
}

// The horizontal unit direction of v, (0, 0, 1) for a vertical v.
Vector3 flatDirection(const Vector3& v) {
    const double length = std::hypot(v.x, v.z);
    return length > 0 ? Vector3(v.x / length, 0, v.z / length) : Vector3(0, 0, 1);
}

// The offset turned about +Y by the angle from direction `from` to `to`.
Vector3 turnedOffset(const Vector3& offset, const Vector3& from, const Vector3& to) {
    const double c = from.x * to.x + from.z * to.z;
    const double s = from.z * to.x - from.x * to.z;
    return {c * offset.x + s * offset.z, offset.y, -s * offset.x + c * offset.z};
}
}  // namespace

void PathEdit::storeSpeedReference(const std::vector<CubicSegment>& segments) {
    const ArcLengthTable table(segments);
    const std::size_t frames = static_cast<std::size_t>(assignableFrames());
    referenceDistances.assign(frames, 0.0);
    referenceHeadings.assign(frames, 0.0);
    referenceDirections.assign(frames, Vector3());
    const double samples = 2.0 * frameSpacing;
    walkFrameSlots([&](int k, int i, int j) {
        const double t = j / samples;
        const Vector3 tangent = segments[i].derivative(t);
        referenceDistances[k] = table.distanceAt({i, t});
        referenceHeadings[k] = heading(tangent);
        referenceDirections[k] = flatDirection(tangent);
    });
}

void PathEdit::applyKeepingSpeed() {
    prepareWalk();
    const std::vector<CubicSegment> segments = cubicSegments();
    const ArcLengthTable table(segments);
    const int frames = std::min(assignableFrames(), static_cast<int>(referenceDistances.size()));
    const bool turnOffsets = figure.adjustOffsets && figure.adjustRotation;
    const Vector3 pivot = figure.root ? Vector3(figure.root->offset.x, 0, figure.root->offset.z) : Vector3();
    int step = 0;
    for (int k = 0; k < frames; ++k) {
        const PathPlace place = placeAt(segments, table, referenceDistances[k], step);
        const Vector3 direction = flatDirection(place.tangent);
        Vector3 at = place.point;
        if (turnOffsets) {
            const Vector3& offset = figure.offsetTrack[k];
            at = at.plus(turnedOffset(offset, referenceDirections[k], direction).minus(offset));
        }
        if (figure.adjustRotation) at = at.plus(pivot.minus(turnedOffset(pivot, referenceDirections[k], direction)));
        figure.placePathFrame(k, at, heading(place.tangent) - referenceHeadings[k]);
    }
}
