// The refits of the path's edits on a 100,000-frame clip (833 s): one point inserted, one
// deleted, a drawn route fitted, for 15, 100 and 833 control points (one per second), each
// beside the plain apply pass that follows every edit.
#include "SampledPath.h"
#include "WanderingRoot.h"
#include "BenchTiming.h"
#include "motion/BVHFigure.h"
#include "path/ControlPoint.h"
#include "path/PathEdit.h"
#include "path/SplineFit.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <list>
#include <vector>

using namespace kestrune;

namespace {
constexpr int kFrames = 100000;
constexpr int kRepeats = 7;

void benchmark(BVHFigure& figure, int numControlPoints) {
    std::list<ControlPoint> list;
    PathEdit path(figure);
    samplePath(figure, numControlPoints, list, path);
    path.storeFigureOffsets();
    std::vector<Vector3> points;
    for (const ControlPoint& p : list) points.push_back(p.getPosition());
    const int n = static_cast<int>(points.size());
    std::vector<Vector3> stroke;
    for (int i = 0; i < 4 * n; ++i) stroke.emplace_back(i * 2.0, 0, 200 * std::sin(i / 40.0));
    const struct {
        const char* name;
        std::function<void()> run;
    } figures[] = {
        {"path_apply", [&] { path.applyToFigure(); }},
        {"path_refit_insert", [&] { pointsWithInsertion(points, n / 2 + 0.4); }},
        {"path_refit_delete", [&] { pointsWithout(points, {n / 2}); }},
        {"path_refit_stroke", [&] { pointsAlongStroke(stroke, n); }},
    };
    for (const auto& f : figures)
        std::printf("BENCH|%s_%d_points|%.3f|ms\n", f.name, n, medianMs(f.run, kRepeats));
}
}  // namespace

int main() {
    BVHFigure figure;
    makeWanderingRoot(figure, kFrames, false);
    for (int n : {15, 100, 833}) benchmark(figure, n);
    return 0;
}
