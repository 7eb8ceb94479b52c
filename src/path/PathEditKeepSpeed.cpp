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
#include "geometry/ArcTangent.h"
#include "path/ArcLengthTable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
constexpr double kDegrees = 180.0 / 3.14159265358979323846;
constexpr int kFramesPerBlock = 64;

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

// The horizontal unit direction of v, (0, 0, 1) for a vertical v. A path's
// tangent is far from overflow, so the plain root does what hypot would at a
// fraction of its cost.
Vector3 flatDirection(const Vector3& v) {
    const double length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 0 ? Vector3(v.x / length, 0, v.z / length) : Vector3(0, 0, 1);
}

// at += a - b, componentwise as Vector3's plus and minus compute it, without
// their virtual calls in a loop over every frame.
void addDifference(Vector3& at, const Vector3& a, const Vector3& b) {
    at.x += a.x - b.x;
    at.y += a.y - b.y;
    at.z += a.z - b.z;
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
    // Frames go in blocks so that the headings of a block take one vector
    // arc tangent pass.
    std::array<PathPlace, kFramesPerBlock> places;
    std::array<double, kFramesPerBlock> tangentX, tangentZ, headings;
    for (int first = 0; first < frames; first += kFramesPerBlock) {
        const int count = std::min(kFramesPerBlock, frames - first);
        for (int i = 0; i < count; ++i) {
            places[i] = placeAt(segments, table, referenceDistances[first + i], step);
            tangentX[i] = places[i].tangent.x;
            tangentZ[i] = places[i].tangent.z;
        }
        arcTangents(tangentX.data(), tangentZ.data(), headings.data(), static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const int k = first + i;
            const Vector3 direction = flatDirection(places[i].tangent);
            Vector3 at = places[i].point;
            if (turnOffsets) {
                const Vector3& offset = figure.offsetTrack[k];
                addDifference(at, turnedOffset(offset, referenceDirections[k], direction), offset);
            }
            if (figure.adjustRotation)
                addDifference(at, pivot, turnedOffset(pivot, referenceDirections[k], direction));
            figure.placePathFrame(k, at, headings[i] * kDegrees - referenceHeadings[k]);
        }
    }
}
