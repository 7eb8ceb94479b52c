// The apply pass that keeps the motion's progress along the path: each frame
// goes to the distance along the current curve that it had travelled along
// the curve of the last store pass, so its speed and stride stay as captured
// wherever the curve was stretched or shortened.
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
}  // namespace

void PathEdit::storeSpeedReference(const std::vector<CubicSegment>& segments) {
    const ArcLengthTable table(segments);
    const std::size_t frames = static_cast<std::size_t>(assignableFrames());
    referenceDistances.assign(frames, 0.0);
    referenceHeadings.assign(frames, 0.0);
    const double samples = 2.0 * frameSpacing;
    walkFrameSlots([&](int k, int i, int j) {
        const double t = j / samples;
        referenceDistances[k] = table.distanceAt({i, t});
        referenceHeadings[k] = heading(segments[i].derivative(t));
    });
}

void PathEdit::applyKeepingSpeed() {
    prepareWalk();
    const std::vector<CubicSegment> segments = cubicSegments();
    const ArcLengthTable table(segments);
    const int frames = std::min(assignableFrames(), static_cast<int>(referenceDistances.size()));
    int step = 0;
    for (int k = 0; k < frames; ++k) {
        const PathPlace place = placeAt(segments, table, referenceDistances[k], step);
        figure.placePathFrame(k, place.point, heading(place.tangent) - referenceHeadings[k]);
    }
}
