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

    int frameSpacing = 10;
    int curveKind = 2;

private:
    void drawConstantVelocityPath(WalkMode mode);

    std::vector<ControlPoint*> points;
    BVHFigure& figure;
    double basis[4][4] = {};
};
