// The path's curve drawn as one line strip per segment.
#include "path/PathEdit.h"

#include "drawing/ReducedPolyline.h"
#include "path/ControlPoint.h"

#include <GL/gl.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {
const float kPathColour[3] = {0.0f, 0.0f, 0.9f};
}  // namespace

int PathEdit::draw(bool shadow) {
    if (numSegments() == 0) return 0;
    setDrawColour(shadow, kPathColour);
    drawConstantVelocityPath(DRAW);
    return 0;
}

// Each segment is sampled at S + 1 parameters, S = 2 * frameSpacing. Drawing
// emits them all; the store and apply passes give every second sample to the
// next frame of the motion.
void PathEdit::drawConstantVelocityPath(WalkMode mode) {
    if (mode != DRAW) {
        walkMotion(mode);
        return;
    }
    if (numSegments() == 0) return;
    prepareWalk();
    drawSegments();
}

namespace {
// One segment's drawn strip and the points and sampling it was built from.
struct SegmentLine {
    Vector3 points[4];
    int samples = -1;
    ReducedPolyline line;
};
using SegmentLines = std::vector<SegmentLine>;
}  // namespace

// Each segment's strip is kept and rebuilt only when its four points or its
// sampling change, so that dragging a point recomputes only the segments it
// steers.
void PathEdit::drawSegments() {
    const int samples = 2 * frameSpacing;
    if (!drawingCache) drawingCache = std::make_shared<SegmentLines>();
    SegmentLines& lines = *static_cast<SegmentLines*>(drawingCache.get());
    lines.resize(static_cast<std::size_t>(numSegments()));
    for (int i = 0; i < numSegments(); ++i) {
        SegmentLine& segment = lines[static_cast<std::size_t>(i)];
        Vector3 g[4];
        for (int j = 0; j < 4; ++j) g[j] = segmentPoint(i, j);
        const bool same = segment.samples == samples &&
                          std::equal(g, g + 4, segment.points,
                                     [](const Vector3& a, const Vector3& b) { return a.equals(b); });
        if (!same) {
            std::copy(g, g + 4, segment.points);
            segment.samples = samples;
            segment.line.assign(sampleSegment(i, samples));
        }
        segment.line.draw();
    }
}

std::vector<double> PathEdit::sampleSegment(int segment, int samples) const {
    Vector3 coefficients[4];
    segmentCoefficients(segment, coefficients);
    std::vector<double> xyz;
    xyz.reserve(3 * static_cast<std::size_t>(std::max(samples + 1, 0)));
    for (int j = 0; j <= samples; ++j) {
        const Vector3 p = evaluateSegment(coefficients, static_cast<double>(j) / samples);
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    }
    return xyz;
}
