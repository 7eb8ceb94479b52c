// samplePath(): control points taken from the root's samples as a load takes them.
#pragma once

// Control points taken from the root's samples the way a load takes them,
// for tests and benchmarks that build a path without the scene.

#include "motion/BVHFigure.h"
#include "path/ControlPoint.h"
#include "path/PathEdit.h"

#include <algorithm>
#include <list>

namespace kestrune {

// Frames 0, S, 2S, ... below the frame count and the last frame, S = F / (N - 1).
inline void samplePath(BVHFigure& figure, int numControlPoints, std::list<ControlPoint>& points, PathEdit& path) {
    const int frames = figure.numFrames;
    const int step = std::max(frames / (numControlPoints - 1), 1);
    auto add = [&](int f) {
        const Vector3& p = figure.root->data.positions[f];
        points.emplace_back(ControlPoint::PathPoint, p.x, p.y, p.z, 5, 3 + static_cast<int>(points.size()));
        path.addPoint(points.back());
    };
    int last = 0;
    for (int f = 0; f < frames; f += step) add(last = f);
    if (last != frames - 1) add(frames - 1);
    path.frameSpacing = step;
}

}  // namespace kestrune
