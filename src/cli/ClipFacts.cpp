// Counting joints and End Sites, measuring the first frame's height and printing the facts.
#include "cli/ClipFacts.h"

#include "motion/BVHFigure.h"
#include "motion/FramedJoints.h"
#include "motion/FigurePose.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kestrune {

namespace {
// Measures a figure once, in the ClipFacts constructor, and presents the stored results as text or
// JSON. Nodes are counted by walking the tree, the height comes from the pose at frame 0, the
// units are guessed from that height, and the path is summed from the root's positions. A figure
// without a root keeps only its frame count, frame time and duration. guessUnits and metresPerUnit
// share their unit names, so a name changed in one must be changed in the other.
std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Nodes of the tree by kind, without recursion.
void countNodes(const BVHNode& root, int& joints, int& endSites) {
    std::vector<const BVHNode*> pending{&root};
    while (!pending.empty()) {
        // A leaf without channels counts as an End Site, except the root, which is a joint even
        // when it stands alone.
        const BVHNode* node = pending.back();
        pending.pop_back();
        (node->isLeaf() && node->data.format.channelCount() == 0 && node != &root ? endSites : joints)++;
        for (const auto& child : node->children) pending.push_back(child.get());
    }
}
// The extent in y of the joints and End Sites in frame 0 (a joint without
// rotation samples taken as unturned).
double heightAtFirstFrame(const BVHFigure& figure) {
    FigurePose pose;
    if (figure.numFrames <= 0) return 0.0;
    pose.evaluate(figure, 0);
    if (pose.size() == 0) return 0.0;
    // Both bounds start at a real position, not at 0, so a figure that spans y from 90 to 260
    // measures 170 and not 260.
    double low = pose.position(0).y;
    double high = low;
    for (std::size_t i = 1; i < pose.size(); ++i) {
        low = std::min(low, pose.position(i).y);
        high = std::max(high, pose.position(i).y);
    }
    return high - low;
}
}  // namespace

// Lower bounds are included and upper ones are not: 1.7 gives m, 67 inches, 100 and 170 cm.
// Heights from 3 up to 30, below 0.5 or from 300 on stay unknown, as does NaN, which fails each
// comparison.
const char* guessUnits(double height) {
    if (height >= 0.5 && height < 3.0) return "m";
    if (height >= 30.0 && height < 100.0) return "inches";
    if (height >= 100.0 && height < 300.0) return "cm";
    return "unknown";
}

// Any other text also gives 0, so test the result before scaling with it.
double metresPerUnit(const std::string& units) {
    if (units == "m") return 1.0;
    if (units == "cm") return 0.01;
    if (units == "inches") return 0.0254;
    return 0.0;
}

// Members are initialised in the order of their declaration, so frames, with a negative count
// raised to 0, is ready when duration uses it: 120 frames of 0.025 s last 3 s.
ClipFacts::ClipFacts(const BVHFigure& figure)
    : frames(std::max(figure.numFrames, 0)), frameTime(figure.frameTime), duration(frames * figure.frameTime) {
    if (!figure.root) return;
    countNodes(*figure.root, joints, endSites);
    for (const BVHNode* joint : framedJoints<const BVHNode>(*figure.root)) channels += joint->data.format.channelCount();
    figureHeight = heightAtFirstFrame(figure);
    units = guessUnits(figureHeight);
    // Sums the steps between neighbouring frames, so a walk there and back counts both ways, and a
    // clip of one frame or none has length 0.
    for (int i = 1; i < frames; ++i) rootPathLength += figure.getRootPosition(i).minus(figure.getRootPosition(i - 1)).length();
}

std::vector<std::string> ClipFacts::lines() const {
    // The rate is left out for a frame time of 0, below 0 or NaN, which keeps the division valid;
    // 0.025 shows as 40 frames/s.
    const std::string fps = frameTime > 0.0 ? formatted(" (%g frames/s)", 1.0 / frameTime) : "";
    return {
        "  joints:        " + std::to_string(joints) + " (and " + std::to_string(endSites) + " End Sites)",
        "  channels:      " + std::to_string(channels),
        "  frames:        " + std::to_string(frames),
        "  frame time:    " + formatted("%g s", frameTime) + fps,
        "  duration:      " + formatted("%.3f s", duration),
        "  figure height: " + formatted("%.4g", figureHeight),
        "  units guess:   " + units,
        "  root path:     " + formatted("%.4g", rootPathLength),
    };
}

// Passes the numbers on unrounded, unlike lines().
nlohmann::json ClipFacts::json() const {
    return {{"joints", joints},         {"endSites", endSites},         {"channels", channels},
            {"frames", frames},         {"frameTime", frameTime},       {"duration", duration},
            {"figureHeight", figureHeight}, {"units", units},           {"rootPathLength", rootPathLength}};
}

}  // namespace kestrune
