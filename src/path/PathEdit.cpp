// The B-spline basis, the path's segments, and the store and apply walks over the motion's frames.
#include "path/PathEdit.h"

#include "motion/BVHFigure.h"
#include "path/ControlPoint.h"
#include "path/PathTransform.h"

#include <algorithm>

namespace kestrune {

namespace {
constexpr int kMinimumPoints = 4;

// Uniform cubic B-spline; rows hold the coefficients of t^3, t^2, t and 1,
// columns the four points of a segment.
const double kBSpline[4][4] = {
    {-1, 3, -3, 1},
    {3, -6, 3, 0},
    {-3, 0, 3, 0},
    {1, 4, 1, 0},
};
}  // namespace

PathEdit::PathEdit(BVHFigure& motion) : figure(motion) {}

void PathEdit::setCurveKind(int kind) { curveKind = kind; }
void PathEdit::addPoint(ControlPoint& point) { points.push_back(&point); }

void PathEdit::clear() { points.clear(); }

void PathEdit::applyToFigure() {
    if (keepSpeed && numPoints() >= kMinimumPoints)
        applyKeepingSpeed();
    else
        walkMotion(WalkMode::APPLY);
    turnOffsetsWithPath();
    placeFeet();
}

void PathEdit::turnOffsetsWithPath() {
    if (pathTurn == 0.0 || numPoints() < kMinimumPoints || !figure.adjustOffsets || !figure.adjustRotation) return;
    const int frames = assignableFrames();
    for (int k = 0; k < frames; ++k) {
        const Vector3& offset = figure.offsetTrack[k];
        Vector3& placement = figure.placementTrack[k];
        placement = placement.plus(turnedAboutY(offset, pathTurn).minus(offset));
    }
    figure.tracksChanged();
}

void PathEdit::placeFeet() {
    if (rebasePending) footPlanting.recapture(figure);
    rebasePending = false;
    if (!figure.root || !(keepFeetPlanted || locatePlants)) {
        footPlanting.restore(figure);
        return;
    }
    if (!footPlanting.captured()) footPlanting.capture(figure);
    if (keepFeetPlanted) {
        footPlanting.apply(figure);
    } else {
        footPlanting.restore(figure);
        footPlanting.locate(figure);
    }
}

void PathEdit::storeFigureOffsets() {
    walkMotion(WalkMode::STORE);
    pathTurn = 0.0;
    followsRoute = false;
    referenceSegments.clear();
    if (numPoints() >= kMinimumPoints) {
        referenceSegments = cubicSegments();
        storeSpeedReference(referenceSegments);
    }
    ++referenceRevision_;
}

double PathEdit::speedRatio(int segment, double t) const {
    if (keepSpeed || segment < 0 || segment >= numSegments() ||
        referenceSegments.size() != static_cast<std::size_t>(numSegments()))
        return 1.0;
    const double reference = referenceSegments[static_cast<std::size_t>(segment)].speed(t);
    if (!(reference > 0)) return 1.0;
    CubicSegment edited;
    segmentCoefficients(segment, edited.a);
    return edited.speed(t) / reference;
}

int PathEdit::numSegments() const {
    return numPoints() < kMinimumPoints ? 0 : numPoints() - 1;
}

Vector3 PathEdit::curvePoint(int segment, double t) {
    prepareWalk();
    Vector3 coefficients[4];
    segmentCoefficients(segment, coefficients);
    return evaluateSegment(coefficients, t);
}

// The store and apply passes give every second sample of a segment to the
// next frame of the motion.
void PathEdit::walkMotion(WalkMode mode) {
    if (numPoints() < kMinimumPoints) return;
    prepareWalk();
    assignFrames(mode, cubicSegments());
}

void PathEdit::prepareWalk() {
    fillBasis();
    formPhantomPoints();
}

void PathEdit::assignFrames(WalkMode mode, const std::vector<CubicSegment>& segments) {
    assignFrames(mode, segments, FrameStretch{});
}

void PathEdit::assignFrames(WalkMode mode, const std::vector<CubicSegment>& segments, const FrameStretch& placesOnly) {
    const int samples = 2 * frameSpacing;
    const double h = 1.0 / samples;
    walkFrameSlots([&](int k, int i, int j) {
        const Vector3 p = segments[i].point(static_cast<double>(j) / samples);
        if (k >= placesOnly.first && k <= placesOnly.last) {
            figure.placementTrack[static_cast<std::size_t>(k)] = p;
            return;
        }
        const Vector3 q = segments[i].point(static_cast<double>(j + 1) / samples);
        const Vector3 v = differenceQuotient(p, q, h);
        if (mode == WalkMode::STORE)
            figure.storePathFrame(k, p, v);
        else
            figure.applyPathFrame(k, p, v);
    });
}

std::vector<CubicSegment> PathEdit::cubicSegments() const {
    std::vector<CubicSegment> segments(static_cast<std::size_t>(numSegments()));
    for (int i = 0; i < numSegments(); ++i) segmentCoefficients(i, segments[i].a);
    return segments;
}

// Frames that have a root translation sample and an entry in every track.
// A root without translation channels has no samples and gets no frame.
int PathEdit::assignableFrames() const {
    if (!figure.root) return 0;
    const std::size_t samples = figure.root->data.positions.size();
    const std::size_t tracks =
        std::min({figure.offsetTrack.size(), figure.headingTrack.size(), figure.yawTrack.size(),
                  figure.placementTrack.size()});
    const std::size_t frames = static_cast<std::size_t>(std::max(figure.numFrames, 0));
    return static_cast<int>(std::min({samples, tracks, frames}));
}

// Only the B-spline kind exists; the basis is k * M with k = 1/6.
void PathEdit::fillBasis() {
    const double k = 1.0 / 6.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) basis[r][c] = k * kBSpline[r][c];
}

// Mirror images of the second and the second-to-last point, which make the
// curve start at the first point and end at the last.
void PathEdit::formPhantomPoints() {
    const Vector3 first = points.front()->getPosition();
    const Vector3 last = points.back()->getPosition();
    phantomStart = first.plus(first.minus(points[1]->getPosition()));
    phantomEnd = last.plus(last.minus(points[points.size() - 2]->getPosition()));
}

// Point G_j (j = 0..3) of a segment.
Vector3 PathEdit::segmentPoint(int segment, int j) const {
    const int index = segment - 1 + j;
    if (index < 0) return phantomStart;
    if (index >= numPoints()) return phantomEnd;
    return points[index]->getPosition();
}

void PathEdit::segmentCoefficients(int segment, Vector3 coefficients[4]) const {
    Vector3 g[4];
    for (int j = 0; j < 4; ++j) g[j] = segmentPoint(segment, j);
    for (int r = 0; r < 4; ++r) {
        Vector3 a;
        for (int j = 0; j < 4; ++j) {
            a.x += basis[r][j] * g[j].x;
            a.y += basis[r][j] * g[j].y;
            a.z += basis[r][j] * g[j].z;
        }
        coefficients[r] = a;
    }
}

Vector3 PathEdit::evaluateSegment(const Vector3 a[4], double t) { return CubicSegment::cubicPoint(a, t); }

Vector3 PathEdit::differenceQuotient(const Vector3& p, const Vector3& q, double h) {
    return {(q.x - p.x) / h, (q.y - p.y) / h, (q.z - p.z) / h};
}

}  // namespace kestrune
