// The path's curve drawn as one line strip per segment.
#include "path/PathEdit.h"

#include "render/DrawingStore.h"
#include "render/ReducedPolyline.h"
#include "base/ThreadShares.h"
#include "path/ControlPoint.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kestrune {

namespace {
const float kPathColour[3] = {0.0f, 0.0f, 0.9f};
// "Show Speed": the path's own colour where the edit kept the root's speed,
// towards kStretched where it runs faster and kShortened where slower, on a
// log2 scale of the ratio that saturates at twice and half the speed.
const float kStretched[3] = {1.0f, 0.25f, 0.0f};
const float kShortened[3] = {0.0f, 0.9f, 1.0f};

void appendSpeedColour(double ratio, std::vector<GLfloat>& rgb) {
    const double u = std::clamp(std::log2(ratio), -1.0, 1.0);
    const float* target = u > 0 ? kStretched : kShortened;
    const float w = static_cast<float>(std::abs(u));
    for (int c = 0; c < 3; ++c) rgb.push_back(kPathColour[c] + w * (target[c] - kPathColour[c]));
}
}  // namespace

int PathEdit::draw(bool shadow) { return draw(shadow, false); }

int PathEdit::draw(bool shadow, bool withSpeed) {
    if (numSegments() == 0) return 0;
    setDrawColour(shadow, kPathColour);
    prepareWalk();
    const bool speedColours = withSpeed && !shadow;
    // The speed colours are shown as they are, unlit, so that they read as a scale.
    GLboolean lit = GL_FALSE;
    glGetBooleanv(GL_LIGHTING, &lit);
    if (speedColours) glDisable(GL_LIGHTING);
    drawSegments(speedColours);
    if (speedColours && lit) glEnable(GL_LIGHTING);
    return 0;
}

namespace {
// One segment's drawn strip and the points and sampling it was built from.
struct SegmentLine {
    Vector3 points[4];
    int samples = -1;
    // What the colours were made from: 0 for none, else the reference's
    // revision and Keep Speed.
    std::uint64_t colourKey = 0;
    ReducedPolyline line;
};
using SegmentLines = std::vector<SegmentLine>;
thread_local DrawingStore<SegmentLines> segmentLines;
constexpr std::size_t kMostRebuildThreads = 8;
// Samples of stale segments each further thread is started for.
constexpr std::size_t kSamplesPerThread = 1 << 15;
}  // namespace

// Each segment's strip is kept and rebuilt only when its four points or its
// sampling change, so that dragging a point recomputes only the segments it
// steers; many to be rebuilt are shared out among a few threads. Its speed
// colours are made with it, and again only when the reference or Keep Speed
// changes.
void PathEdit::drawSegments(bool speedColours) {
    const std::uint64_t colourKey = speedColours ? 2 * referenceRevision() + (keepSpeed ? 1 : 0) + 2 : 0;
    const int samples = 2 * frameSpacing;
    SegmentLines& lines = segmentLines.of(identity_.value());
    lines.resize(static_cast<std::size_t>(numSegments()));
    std::vector<int> stale;
    for (int i = 0; i < numSegments(); ++i) {
        SegmentLine& segment = lines[static_cast<std::size_t>(i)];
        Vector3 g[4];
        for (int j = 0; j < 4; ++j) g[j] = segmentPoint(i, j);
        const bool same = segment.samples == samples &&
                          std::equal(g, g + 4, segment.points,
                                     [](const Vector3& a, const Vector3& b) { return a.equals(b); });
        if (same) continue;
        std::copy(g, g + 4, segment.points);
        segment.samples = samples;
        segment.colourKey = 0;
        stale.push_back(i);
    }
    const std::size_t work = stale.size() * static_cast<std::size_t>(std::max(samples + 1, 0));
    const std::size_t threads =
        std::min({stale.size(), work / kSamplesPerThread + 1, usableCores(), kMostRebuildThreads});
    runShares(threads, [&](std::size_t t) {
        for (std::size_t k = stale.size() * t / threads; k < stale.size() * (t + 1) / threads; ++k) {
            ReducedPolyline& line = lines[static_cast<std::size_t>(stale[k])].line;
            std::vector<GLdouble> xyz = line.takeVertices();
            sampleSegment(stale[k], samples, xyz);
            line.assign(std::move(xyz));
        }
    });
    for (int i = 0; i < numSegments(); ++i) {
        SegmentLine& segment = lines[static_cast<std::size_t>(i)];
        if (speedColours && segment.colourKey != colourKey) {
            std::vector<GLfloat> rgb;
            rgb.reserve(3 * static_cast<std::size_t>(samples + 1));
            for (int j = 0; j <= samples; ++j) appendSpeedColour(speedRatio(i, static_cast<double>(j) / samples), rgb);
            segment.line.setColours(std::move(rgb));
            segment.colourKey = colourKey;
        }
        segment.line.draw(speedColours);
    }
}

void PathEdit::sampleSegment(int segment, int samples, std::vector<double>& xyz) const {
    Vector3 coefficients[4];
    segmentCoefficients(segment, coefficients);
    xyz.clear();
    xyz.reserve(3 * static_cast<std::size_t>(std::max(samples + 1, 0)));
    for (int j = 0; j <= samples; ++j) {
        const Vector3 p = evaluateSegment(coefficients, static_cast<double>(j) / samples);
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    }
}

}  // namespace kestrune
