// EditedClip: a figure, control points, path and history put together as the scene view does.
#pragma once

// A figure, its control points (the light first) and its path, put together
// as the document does after a load, with the history beside them.

#include "motion/BVHFigure.h"
#include "path/ControlPoint.h"
#include "document/EditHistory.h"
#include "path/PathEdit.h"

#include <algorithm>
#include <list>
#include <vector>

namespace kestrune {

class EditedClip {
public:
    EditedClip() : history(figure, path, points.front(), [this](const std::vector<Vector3>& p) { replace(p); }) {}

    // Samples the path anew from the root, as a load does, and lays the
    // motion along it.
    void rebuild(int numControlPoints) {
        const int frames = figure.numFrames;
        const int step = std::max(frames / (numControlPoints - 1), 1);
        std::vector<Vector3> positions;
        for (int f = 0; f < frames; f += step) positions.push_back(figure.root->data.positions[f]);
        if ((frames - 1) % step != 0) positions.push_back(figure.root->data.positions[frames - 1]);
        replace(positions);
        path.frameSpacing = step;
        path.storeFigureOffsets();
        path.applyToFigure();
    }

    BVHFigure figure;
    std::list<ControlPoint> points{{ControlPoint::LightPoint, -40, 40, 0, 5, 1}};
    PathEdit path{figure};
    EditHistory history;

private:
    void replace(const std::vector<Vector3>& positions) {
        path.clear();
        points.resize(1, points.front());
        for (const Vector3& p : positions) {
            points.emplace_back(ControlPoint::PathPoint, p.x, p.y, p.z, 5, 2 + static_cast<int>(points.size()));
            path.addPoint(points.back());
        }
    }
};

}  // namespace kestrune
