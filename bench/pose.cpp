// The pose of every frame of a 100,000-frame clip of a 31-joint skeleton
// (root with six channels, the others with three rotations in mixed orders,
// End Sites at the ends of the limbs), computed on the processor; and the
// bounding box measured through it at every frame. The frames are posed as
// one run and, as the drawing takes them, one call a frame; and as one run
// again with every joint below the root translating as well. Prints the
// median, the fastest and the slowest of the repeats.
#include "BenchTiming.h"
#include "motion/BVHFigure.h"
#include "motion/FigurePose.h"
#include "motion/FramedJoints.h"
#include "math/BoundBox.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace kestrune;

namespace {
constexpr int kFrames = 100000;
constexpr int kRepeats = 11;

const char* const kOrders[][3] = {{"Zrotation", "Yrotation", "Xrotation"},
                                  {"Zrotation", "Xrotation", "Yrotation"},
                                  {"Xrotation", "Yrotation", "Zrotation"}};

BVHNode* addJoint(BVHNode& parent, const Vector3& offset, int order) {
    parent.children.push_back(std::make_unique<BVHNode>(&parent));
    BVHNode* joint = parent.children.back().get();
    joint->offset = offset;
    const char* const* o = kOrders[order % 3];
    joint->data.setSchema({"CHANNELS", "3", o[0], o[1], o[2]});
    return joint;
}

void addEndSite(BVHNode& parent, const Vector3& offset) {
    parent.children.push_back(std::make_unique<BVHNode>(&parent));
    parent.children.back()->offset = offset;
}

// A chain of `length` joints below `from`, each `step` beyond the last, with
// an End Site at its end.
void addChain(BVHNode& from, int length, const Vector3& step, int& joints) {
    BVHNode* at = &from;
    for (int i = 0; i < length; ++i) at = addJoint(*at, step, joints++);
    addEndSite(*at, step);
}

// 1 root + 5 + 5 (legs) + 6 (spine, neck, head) + 7 + 7 (arms) = 31 joints.
void makeSkeleton(BVHFigure& figure) {
    figure.root = std::make_unique<BVHNode>();
    BVHNode& root = *figure.root;
    root.data.setSchema({"CHANNELS", "6", "Xposition", "Yposition", "Zposition", "Zrotation", "Yrotation",
                         "Xrotation"});
    int joints = 1;
    addChain(root, 5, {8, -18, 0}, joints);
    addChain(root, 5, {-8, -18, 0}, joints);
    BVHNode* chest = &root;
    for (int i = 0; i < 4; ++i) chest = addJoint(*chest, {0, 10, 0}, joints++);
    addChain(*chest, 2, {0, 8, 0}, joints);
    addChain(*chest, 7, {7, 1, 0}, joints);
    addChain(*chest, 7, {-7, 1, 0}, joints);
    if (joints != 31) std::fprintf(stderr, "skeleton has %d joints\n", joints);
}

void fillMotion(BVHFigure& figure) {
    figure.root->allocateFrames(kFrames);
    std::vector<std::string> line;
    for (int f = 0; f < kFrames; ++f) {
        line.clear();
        line.push_back(std::to_string(300 * std::sin(f / 9000.0)));
        line.push_back(std::to_string(90 + 2 * std::sin(f / 60.0)));
        line.push_back(std::to_string(0.05 * f));
        for (int j = 0; j < 31 * 3; ++j) line.push_back(std::to_string(40 * std::sin(f / 30.0 + j)));
        int index = 0;
        figure.root->readFrameData(line, index);
    }
    figure.numFrames = kFrames;
    figure.frameTime = 1.0 / 120;
    figure.resizeTracks(kFrames);
    for (int f = 0; f < kFrames; ++f) {
        figure.placementTrack[f] = figure.root->data.positions[f];
        figure.yawTrack[f].setY(10 * std::sin(f / 500.0));
    }
}

// Every joint below the root given translation channels after its
// rotations, with samples that move it a little at every frame.
void translateEveryJoint(BVHFigure& figure) {
    for (BVHNode* joint : framedJoints(*figure.root)) {
        if (joint == figure.root.get()) continue;
        DataContainer& data = joint->data;
        for (const char* name : {"Xposition", "Yposition", "Zposition"})
            data.format.readChannel(data.format.numChannels++, name);
        data.hasPositions = true;
        data.positions.resize(kFrames);
        for (int f = 0; f < kFrames; ++f) data.positions[f] = Vector3(0.1 * std::sin(f / 40.0), 0.2, 0);
    }
}

// Every coordinate of every node of every frame, summed in order: the same
// whether the frames are posed as one run or one call a frame.
double positionSum(const BVHFigure& figure, bool asARun) {
    FigurePose pose;
    double sum = 0;
    auto add = [&](int, int) {
        for (std::size_t i = 0; i < pose.size(); ++i) {
            const Vector3 p = pose.position(i);
            sum += p.x + p.y + p.z;
        }
    };
    if (asARun) pose.evaluateFrames(figure, 0, kFrames, add);
    for (int f = 0; !asARun && f < kFrames; ++f) add(f, pose.evaluate(figure, f));
    return sum;
}

void print(const char* figure, const Times& t) {
    std::printf("BENCH|%s|%.2f|ms\n", figure, t.median);
    std::printf("BENCH|%s, fastest of %d|%.2f|ms\n", figure, kRepeats, t.fastest);
    std::printf("BENCH|%s, slowest of %d|%.2f|ms\n", figure, kRepeats, t.slowest);
}
}  // namespace

int main() {
    BVHFigure figure;
    makeSkeleton(figure);
    fillMotion(figure);

    FigurePose pose;
    double sum = 0;  // keeps the work observable
    const Times poses = timesMs([&] {
              pose.evaluateFrames(figure, 0, kFrames, [&](int, int) { sum += pose.position(pose.size() - 1).y; });
          }, kRepeats);
    print("pose of every frame, 100,000 frames x 31 joints", poses);
    print("pose of every frame, one evaluate call a frame", timesMs([&] {
              for (int f = 0; f < kFrames; ++f) {
                  pose.evaluate(figure, f);
                  sum += pose.position(pose.size() - 1).y;
              }
          }, kRepeats));
    BoundBox box;
    print("bound box of every frame, 100,000 frames x 31 joints", timesMs([&] {
              for (int f = 0; f < kFrames; ++f) {
                  figure.computeBoundBox(f, &box);
                  sum += box.maxY();
              }
          }, kRepeats));
    // Side by side on a busy machine: the C library's sine and cosine of the
    // same angles, every joint of every frame, which the pose must beat.
    const Times library = timesMs([&] {
              for (int f = 0; f < kFrames; ++f)
                  for (const BVHNode* joint : framedJoints(static_cast<const BVHNode&>(*figure.root))) {
                      const Vector3& r = joint->data.rotations[f];
                      for (double a : {r.x, r.y, r.z}) sum += std::sin(a * M_PI / 180) + std::cos(a * M_PI / 180);
                  }
          }, kRepeats);
    print("baseline: std::sin and std::cos of every angle of the clip", library);
    std::printf("BENCH|pose of every frame over the baseline, medians|%.3f|ratio\n", poses.median / library.median);
    translateEveryJoint(figure);
    print("pose of every frame, 100,000 frames x 31 joints, every joint below the root translating", timesMs([&] {
              pose.evaluateFrames(figure, 0, kFrames, [&](int, int) { sum += pose.position(pose.size() - 1).y; });
          }, kRepeats));
    std::fprintf(stderr, "nodes per pose: %zu, checksum %g\n", pose.size(), sum);
    std::fprintf(stderr, "every position summed: %.17g as a run, %.17g one call a frame\n", positionSum(figure, true),
                 positionSum(figure, false));
    return 0;
}
