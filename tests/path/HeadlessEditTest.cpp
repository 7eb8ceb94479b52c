// The motion core on its own, as a command-line tool uses it: load a capture,
// sample its path, move a control point, re-lay, save and read back, with no
// display and no OpenGL in the process.
#include "OutputCapture.h"
#include "PosePositions.h"
#include "SharedData.h"
#include "motion/BVHFigure.h"
#include "path/ControlPoint.h"
#include "path/PathEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <list>
#include <string>

using namespace kestrune;

namespace {
// On Linux this lists every file mapped into the running process, shared libraries included.
std::string processMaps() {
    std::ifstream in("/proc/self/maps");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Control points every `step` frames and at the last, as a load samples them.
void samplePath(BVHFigure& f, int step, std::list<ControlPoint>& points, PathEdit& path) {
    auto add = [&](int frame) {
        const Vector3& p = f.root->data.positions[frame];
        points.emplace_back(ControlPoint::PathPoint, p.x, p.y, p.z, 5, 3 + static_cast<int>(points.size()));
        path.addPoint(points.back());
    };
    // Remembers the last sampled frame, so the final one is added only when the steps miss it and
    // never twice. The step must be positive or the loop would not advance.
    int last = 0;
    for (int frame = 0; frame < f.numFrames; frame += step) add(last = frame);
    if (last != f.numFrames - 1) add(f.numFrames - 1);
    path.frameSpacing = step;
}

double distance(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    // A size mismatch is recorded as a failure, and the loop then keeps to the shorter length so
    // it doesn't read past the end.
    EXPECT_EQ(a.size(), b.size());
    double worst = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, a[i].minus(b[i]).length());
    return worst;
}

double poseDistance(const BVHFigure& a, const BVHFigure& b, int frame) {
    return distance(posePositions(a, frame), posePositions(b, frame));
}
}  // namespace

TEST(HeadlessEdit, LoadMoveRelaySaveWithoutADisplay) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    // Cleared before any motion code runs, so no step can lean on an open display.
    unsetenv("DISPLAY");
    BVHFigure f;
    OutputCapture console;
    ASSERT_EQ(f.readFile(cmu_131_01Path), 0);
    std::list<ControlPoint> points;
    PathEdit path(f);
    samplePath(f, f.numFrames / 9, points, path);
    path.storeFigureOffsets();
    path.applyToFigure();

    // A second, untouched load to compare with. Applying the unmoved path must reproduce it almost
    // exactly.
    BVHFigure unedited;
    ASSERT_EQ(unedited.readFile(cmu_131_01Path), 0);
    const int middle = f.numFrames / 2;
    EXPECT_LT(poseDistance(f, unedited, middle), 1e-9);

    // The sixth point exists because a step of a ninth of the frames gives at least ten points.
    ControlPoint& moved = *std::next(points.begin(), 5);
    moved.setPosition(moved.getX() + 60, moved.getY(), moved.getZ() - 40);
    path.applyToFigure();
    EXPECT_GT(poseDistance(f, unedited, middle), 10.0);

    const std::vector<int> frames = {0, middle / 2, middle, f.numFrames - 1};
    std::vector<std::vector<Vector3>> drawn;
    // Positions are taken from memory before saving, then compared with the file read back. The
    // looser 1e-3 there leaves room for the rounding of numbers written as text.
    for (int frame : frames) drawn.push_back(posePositions(f, frame));
    const std::string saved = (makeTempDir("headless") / "edited.bvh").string();
    ASSERT_EQ(f.writeFile(saved), 0);
    BVHFigure back;
    ASSERT_EQ(back.readFile(saved), 0);
    console.text();
    ASSERT_EQ(back.numFrames, f.numFrames);
    for (std::size_t k = 0; k < frames.size(); ++k)
        EXPECT_LT(distance(posePositions(back, frames[k]), drawn[k]), 1e-3) << "frame " << frames[k];

    // Read last, so a library pulled in by any earlier step would show up. The search matches
    // substrings, so libGL also catches longer names that begin that way.
    const std::string maps = processMaps();
    for (const char* library : {"libGL", "libGLU", "libglut", "libfltk", "libX11"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";
}
