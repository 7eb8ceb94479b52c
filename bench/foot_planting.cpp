// Keep Feet Planted on a 100,000-frame walk (a shared capture repeated end to
// end, each repeat carried on from where the last one stopped), after the
// standard edit, side by side in rounds: the re-lay plain, keeping speed, and
// keeping speed with the feet planted (the planting's own cost is the
// difference of the last two), and finding the plants (once per load or
// save) beside one walk of the whole pose over the clip. Each round runs on
// every processor the process may use (long clips share the planting among
// a few threads) and then on one processor; each figure is the median of
// the rounds with their range.
#include "BenchTiming.h"
#include "motion/BVHFigure.h"
#include "motion/FigurePose.h"
#include "motion/FramedJoints.h"
#include "path/ControlPoint.h"
#include "path/PathEdit.h"

#include <algorithm>
#include <cstdio>
#include <sched.h>
#include <iterator>
#include <list>
#include <string>
#include <vector>

using namespace kestrune;

namespace {
constexpr int kFrames = 100000;
constexpr int kRounds = 7;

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

// Wall times of the rounds of one piece of work.
struct Figure {
    std::string name;
    std::vector<double> times;

    template <class Run>
    void time(Run run) {
        times.push_back(timesMs(run, 1).median);
    }
    void print() const {
        std::vector<double> t = times;
        std::sort(t.begin(), t.end());
        std::printf("BENCH|%s|%.1f|ms (%.1f-%.1f)\n", name.c_str(), t[t.size() / 2], t.front(), t.back());
    }
};

// The same work on every processor the process may use and on one only.
struct Modes {
    cpu_set_t all;
    cpu_set_t one;
    Modes() {
        sched_getaffinity(0, sizeof all, &all);
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
    }
    void use(bool single) const { sched_setaffinity(0, sizeof(cpu_set_t), single ? &one : &all); }
};

struct Row {
    Figure plain, kept, planted, planting, capture;
    explicit Row(const std::string& mode)
        : plain{"relay_plain_100k" + mode, {}}, kept{"relay_keep_speed_100k" + mode, {}},
          planted{"relay_keep_speed_feet_planted_100k" + mode, {}}, planting{"planting_100k" + mode, {}},
          capture{"plants_capture_100k" + mode, {}} {}

    void measure(PathEdit& path) {
        path.setKeepSpeed(false);
        path.setKeepFeetPlanted(false);
        path.applyToFigure();  // the captured angles put back
        plain.time([&] { path.applyToFigure(); });
        path.setKeepSpeed(true);
        kept.time([&] { path.applyToFigure(); });
        path.setKeepFeetPlanted(true);
        path.applyToFigure();  // the plants found once
        planted.time([&] { path.applyToFigure(); });
        planting.times.push_back(planted.times.back() - kept.times.back());
        // Finding the plants, less the planted re-lay it comes with.
        path.forgetFootPlants();
        Figure found;
        found.time([&] { path.applyToFigure(); });
        capture.times.push_back(found.times.back() - planted.times.back());
    }
    void print() const {
        for (const Figure* f : {&plain, &kept, &planted, &planting, &capture}) f->print();
    }
};
}  // namespace

int main() {
    BVHFigure figure;
    if (figure.readFile(KESTRUNE_SHARED_DIR "/data/bvh/cmu_131_02.bvh") != 0) return 1;
    repeatToLength(figure);
    std::list<ControlPoint> points;
    PathEdit path(figure);
    samplePath(figure, points, path);

    const Modes modes;
    Row threads("_threads"), oneCore("_one_core");
    Figure pose{"baseline_full_pose_walk_100k_one_core", {}};
    for (int round = 0; round < kRounds; ++round) {
        modes.use(false);
        threads.measure(path);
        modes.use(true);
        oneCore.measure(path);
        FigurePose walk;
        pose.time([&] {
            for (int k = 0; k < kFrames; ++k) walk.evaluate(figure, k);
        });
    }
    modes.use(false);
    threads.print();
    oneCore.print();
    pose.print();
    std::printf("BENCH|plants_100k|%zu|plants\n", path.plants().plants().size());
    return 0;
}
