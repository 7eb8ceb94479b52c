#pragma once

#include "geometry/Vector3.h"

#include <vector>

class BVHFigure;
class ControlPoint;

// The ordered control points of the root path (not owned), the open uniform
// cubic B-spline through them, and the walks that draw it and re-lay the
// figure's motion along it.
class PathEdit {
public:
    enum WalkMode { DRAW = 0, APPLY = 1, STORE = 2 };

    explicit PathEdit(BVHFigure& figure);
    virtual ~PathEdit() = default;

    void setCurveKind(int kind);
    void addPoint(ControlPoint& point);
    void clear();
    int draw(bool shadow);
    void applyToFigure();
    void storeFigureOffsets();

    int numPoints() const { return static_cast<int>(points.size()); }
    const ControlPoint& point(int i) const { return *points[i]; }

    // The curve has numPoints() - 1 segments once it has at least 4 points,
    // none before. curvePoint evaluates segment 0 <= i < numSegments() at t.
    int numSegments() const;
    Vector3 curvePoint(int segment, double t);

    int frameSpacing = 10;
    int curveKind = 2;

private:
    void drawConstantVelocityPath(WalkMode mode);
    void prepareWalk();
    void drawSegments();
    void assignFrames(WalkMode mode);
    int assignableFrames() const;

    void fillBasis();
    void formPhantomPoints();
    Vector3 segmentPoint(int segment, int j) const;
    void segmentCoefficients(int segment, Vector3 coefficients[4]) const;
    static Vector3 evaluateSegment(const Vector3 coefficients[4], double t);
    static Vector3 differenceQuotient(const Vector3& p, const Vector3& q, double h);

    std::vector<ControlPoint*> points;
    BVHFigure& figure;
    double basis[4][4] = {};
    Vector3 phantomStart;
    Vector3 phantomEnd;
};
