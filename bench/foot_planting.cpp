// Keep Feet Planted on a 100,000-frame walk (a shared capture repeated end to
// end, each repeat carried on from where the last one stopped), after the
// standard edit: the capture of the plants (once per load or save) and the
// apply pass plain, keeping speed, and keeping speed with the feet planted,
// side by side. The planting's own cost is the difference of the last two.
#include "BenchTiming.h"
#include "bvh/BVHFigure.h"
#include "bvh/FramedJoints.h"
#include "path/ControlPoint.h"
#include "path/PathEdit.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <list>
#include <string>
#include <vector>

namespace {
constexpr int kFrames = 100000;
constexpr int kRepeats = 7;

void repeatToLength(BVHFigure& figure) {
    const int clip = figure.numFrames;
    std::vector<Vector3>& positions = figure.root->data.positions;
    const Vector3 step = positions[clip - 1].minus(positions[0]);
    for (int k = clip; k < kFrames; ++k) {
        const Vector3 carried = step.scaled(k / clip);
        positions.push_back(positions[k % clip].plus(Vector3(carried.x, 0, carried.z)));
    }
    for (BVHNode* joint : framedJoints(*figure.root)) {
        std::vector<Vector3>& rotations = joint->data.rotations;
        for (int k = clip; k < kFrames; ++k) rotations.push_back(rotations[k % clip]);
        joint->data.numFrames = kFrames;
    }
    figure.numFrames = kFrames;
    figure.resizeTracks(kFrames);
    figure.placementTrack = positions;
}

void samplePath(BVHFigure& figure, std::list<ControlPoint>& points, PathEdit& path) {
    const int step = kFrames / 9;
    for (int f = 0; f < kFrames; f += step) {
        const Vector3& p = figure.root->data.positions[std::min(f, kFrames - 1)];
        points.emplace_back(ControlPoint::PathPoint, p.x, p.y, p.z, 5, 3 + static_cast<int>(points.size()));
        path.addPoint(points.back());
    }
    path.frameSpacing = step;
    path.storeFigureOffsets();
    path.applyToFigure();
    ControlPoint& middle = *std::next(points.begin(), static_cast<long>(points.size() / 2));
    middle.setPosition(middle.getX() + 400, middle.getY(), middle.getZ() - 300);
}
}  // namespace

int main() {
    BVHFigure figure;
    if (figure.readFile(KESTRUNE_SHARED_DIR "/data/bvh/cmu_131_02.bvh") != 0) return 1;
    repeatToLength(figure);
    std::list<ControlPoint> points;
    PathEdit path(figure);
    samplePath(figure, points, path);
    std::printf("BENCH|relay_plain_100k|%.3f|ms\n", medianMs([&] { path.applyToFigure(); }, kRepeats));
    path.setKeepSpeed(true);
    std::printf("BENCH|relay_keep_speed_100k|%.3f|ms\n", medianMs([&] { path.applyToFigure(); }, kRepeats));
    path.setKeepFeetPlanted(true);
    std::printf("BENCH|plants_capture_100k|%.3f|ms\n", medianMs([&] {
                    path.forgetFootPlants();
                    path.applyToFigure();
                }, kRepeats));
    std::printf("BENCH|relay_keep_speed_feet_planted_100k|%.3f|ms\n", medianMs([&] { path.applyToFigure(); }, kRepeats));
    std::printf("BENCH|plants_100k|%zu|plants\n", path.plants().plants().size());
    return 0;
}
