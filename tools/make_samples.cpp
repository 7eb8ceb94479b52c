// Writes the sample clips of samples/ into a folder: a walk along a gentle
// curve, a turn on the spot and a straight run, all of one synthetic humanoid
// about 170 units tall. Deterministic: the same bytes on every run, written in
// the layout the editor's own writer uses.
//
// Usage: make_samples <output folder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

double radians(double degrees) { return degrees * kPi / 180.0; }
double degrees(double radians) { return radians * 180.0 / kPi; }

// Every node of the skeleton in file order; the *End values are End Sites.
enum Node {
    Hips,
    LeftUpLeg, LeftLeg, LeftFoot, LeftToeBase, LeftToeEnd,
    RightUpLeg, RightLeg, RightFoot, RightToeBase, RightToeEnd,
    Spine, Spine1, Neck, Head, HeadEnd,
    LeftShoulder, LeftArm, LeftForeArm, LeftHand, LeftHandEnd,
    RightShoulder, RightArm, RightForeArm, RightHand, RightHandEnd,
    NodeCount
};

struct NodeSpec {
    const char* name;  // empty for an End Site
    int depth;
    double offset[3];
};

// Faces +Z with +Y up, so its left is +X; arms hang down at rest.
constexpr std::array<NodeSpec, NodeCount> kSkeleton{{
    {"Hips", 0, {0, 0, 0}},
    {"LeftUpLeg", 1, {9, -5, 0}},
    {"LeftLeg", 2, {0, -42, 0}},
    {"LeftFoot", 3, {0, -41, 0}},
    {"LeftToeBase", 4, {0, -6, 12}},
    {"", 5, {0, 0, 6}},
    {"RightUpLeg", 1, {-9, -5, 0}},
    {"RightLeg", 2, {0, -42, 0}},
    {"RightFoot", 3, {0, -41, 0}},
    {"RightToeBase", 4, {0, -6, 12}},
    {"", 5, {0, 0, 6}},
    {"Spine", 1, {0, 10, 0}},
    {"Spine1", 2, {0, 15, -1}},
    {"Neck", 3, {0, 24, 0}},
    {"Head", 4, {0, 9, 2}},
    {"", 5, {0, 16, 0}},
    {"LeftShoulder", 3, {4, 20, 0}},
    {"LeftArm", 4, {14, 0, 0}},
    {"LeftForeArm", 5, {0, -28, 0}},
    {"LeftHand", 6, {0, -25, 0}},
    {"", 7, {0, -9, 0}},
    {"RightShoulder", 3, {-4, 20, 0}},
    {"RightArm", 4, {-14, 0, 0}},
    {"RightForeArm", 5, {0, -28, 0}},
    {"RightHand", 6, {0, -25, 0}},
    {"", 7, {0, -9, 0}},
}};

constexpr double kThigh = 42, kShin = 41;
// Hip joint above the root, plus ankle height above the floor.
constexpr double kRootAboveLegs = 5 + 8;

bool isEndSite(int node) { return kSkeleton[node].name[0] == '\0'; }

// Joint angles in degrees about each axis, written Zrotation Xrotation Yrotation.
struct Angles {
    double x = 0, y = 0, z = 0;
};

struct Pose {
    double position[3] = {0, 0, 0};
    double rootRotation[3] = {0, 0, 0};  // in the root's channel order
    std::array<Angles, NodeCount> joints{};
};

// How the figure moves its limbs; angles in degrees, lengths in units.
struct Gait {
    double cycleSeconds;  // one step of each foot
    double hipSwing;      // thigh forward and back
    double stepLift;      // thigh raised forward only (stepping in place)
    double kneeStance;    // knee bend throughout
    double kneeSwing;     // extra knee bend while the foot swings forward
    double armSwing;
    double elbowBend;
    double lean;          // forward lean of the pelvis
    double bounce;        // extra root lift while both legs are spread
};

struct PathPoint {
    double x, z;
    double heading;  // degrees about +Y; 0 faces +Z, 90 faces +X
};

enum class RootOrder { ZXY, ZYX };

struct Clip {
    const char* fileName;
    int framesPerSecond;
    int frameCount;
    RootOrder rootOrder;
    Gait gait;
    std::function<PathPoint(double seconds)> path;
};

// Sets one leg (thigh, shin, foot) for gait phase phi and the pelvis pitch;
// returns the height of the hip above the ankle.
double poseLeg(Pose& pose, int upLeg, const Gait& g, double phi, double pitch) {
    const double lift = g.stepLift * std::max(0.0, std::sin(phi));
    const double thigh = g.hipSwing * std::sin(phi) + lift;
    const double swing = std::max(0.0, std::cos(phi));
    const double knee = g.kneeStance + g.kneeSwing * swing * swing + 2 * lift;
    // The foot stays level, pointing its toes down as it leaves the floor
    // behind the body and up as it reaches forward.
    const double toes = 10 * std::max(0.0, -std::sin(phi)) - 6 * std::max(0.0, std::sin(phi));
    pose.joints[upLeg].x = -thigh;
    pose.joints[upLeg + 1].x = knee;
    pose.joints[upLeg + 2].x = thigh - knee - pitch + toes;
    return kThigh * std::cos(radians(thigh)) + kShin * std::cos(radians(thigh - knee));
}

// Sets one arm (shoulder, arm, forearm, hand); side is +1 left, -1 right.
void poseArm(Pose& pose, int shoulder, const Gait& g, double phi, double side) {
    const double forward = std::max(0.0, -std::sin(phi));
    pose.joints[shoulder].z = side * 2;
    pose.joints[shoulder + 1].x = g.armSwing * std::sin(phi);
    pose.joints[shoulder + 1].z = side * 7;
    pose.joints[shoulder + 2].x = -(g.elbowBend + 0.6 * g.armSwing * forward);
    pose.joints[shoulder + 3].z = side * 5;
}

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
    return m;
}

Matrix rotation(int axis, double deg) {
    const double c = std::cos(radians(deg)), s = std::sin(radians(deg));
    if (axis == 0) return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    if (axis == 1) return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// Euler angles (degrees) of m in the root's channel order, first outermost.
std::array<double, 3> eulerAngles(const Matrix& m, RootOrder order) {
    if (order == RootOrder::ZXY)  // Rz * Rx * Ry
        return {degrees(std::atan2(-m[0][1], m[1][1])), degrees(std::asin(m[2][1])),
                degrees(std::atan2(-m[2][0], m[2][2]))};
    return {degrees(std::atan2(m[1][0], m[0][0])), degrees(std::asin(-m[2][0])),  // Rz * Ry * Rx
            degrees(std::atan2(m[2][1], m[2][2]))};
}

// Shifts each angle by whole turns to the value nearest the previous frame's,
// so that a full turn reads as a smooth ramp rather than a jump.
void unwrap(double angles[3], const double previous[3]) {
    for (int i = 0; i < 3; ++i)
        angles[i] -= 360.0 * std::round((angles[i] - previous[i]) / 360.0);
}

Pose makePose(const Clip& clip, int frame, const Pose& previous) {
    const Gait& g = clip.gait;
    const double t = double(frame) / clip.framesPerSecond;
    const double phi = 2 * kPi * t / g.cycleSeconds;
    const PathPoint at = clip.path(t);
    Pose pose;

    const double pitch = g.lean + 1.5 * std::cos(2 * phi);
    const double legs = std::max(poseLeg(pose, LeftUpLeg, g, phi, pitch),
                                 poseLeg(pose, RightUpLeg, g, phi + kPi, pitch));
    poseArm(pose, LeftShoulder, g, phi, 1);
    poseArm(pose, RightShoulder, g, phi + kPi, -1);

    const double twist = -0.15 * (g.hipSwing + g.stepLift) * std::sin(phi);
    const double roll = -2 * std::cos(phi);
    const double sway = -1.5 * std::cos(phi);
    // The shoulders turn against the pelvis; the neck keeps the head on the heading.
    pose.joints[Spine].y = pose.joints[Spine1].y = -0.8 * twist;
    pose.joints[Neck].y = 0.6 * twist;
    pose.joints[Spine1].x = -0.3 * g.lean;
    pose.joints[Spine].z = -0.5 * roll;
    pose.joints[Neck].x = -0.4 * g.lean;
    pose.joints[Head].x = -0.2 * g.lean + 2 * std::cos(2 * phi);

    const double heading = radians(at.heading);
    pose.position[0] = at.x + sway * std::cos(heading);
    pose.position[1] = kRootAboveLegs + legs + g.bounce * std::max(0.0, -std::cos(2 * phi));
    pose.position[2] = at.z - sway * std::sin(heading);

    const Matrix body = multiply(multiply(rotation(1, at.heading + twist), rotation(0, pitch)), rotation(2, roll));
    const std::array<double, 3> euler = eulerAngles(body, clip.rootOrder);
    std::copy(euler.begin(), euler.end(), pose.rootRotation);
    if (frame > 0) unwrap(pose.rootRotation, previous.rootRotation);
    return pose;
}

// Channel values with five decimals, never a negative zero.
void appendValue(std::string& out, double v) {
    char text[32];
    std::snprintf(text, sizeof text, " %.5f", v);
    out += std::string(text) == " -0.00000" ? " 0.00000" : text;
}

// The frame time in six significant digits.
std::string shortNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Offsets in the shortest text that reads back as the same value.
std::string exactNumber(double v) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

const char* rootChannels(RootOrder order) {
    return order == RootOrder::ZXY ? "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation"
                                   : "CHANNELS 6 Xposition Yposition Zposition Zrotation Yrotation Xrotation";
}

void appendLine(std::string& out, int tabs, const std::string& text) {
    out.append(tabs, '\t');
    out += text;
    out += '\n';
}

std::string offsetLine(int node) {
    const double* o = kSkeleton[node].offset;
    return "OFFSET " + exactNumber(o[0]) + " " + exactNumber(o[1]) + " " + exactNumber(o[2]);
}

// Writes the block of one node and its subtree; returns the next node after it.
int appendNode(std::string& out, int node, RootOrder order) {
    const int d = kSkeleton[node].depth;
    if (isEndSite(node)) {
        appendLine(out, d, "End Site");
        appendLine(out, d, "{");
        appendLine(out, d + 1, offsetLine(node));
        appendLine(out, d, "}");
        return node + 1;
    }
    appendLine(out, d, std::string(node == Hips ? "ROOT " : "JOINT ") + kSkeleton[node].name);
    appendLine(out, d, "{");
    appendLine(out, d + 1, offsetLine(node));
    appendLine(out, d + 1, node == Hips ? rootChannels(order) : "CHANNELS 3 Zrotation Xrotation Yrotation");
    int next = node + 1;
    while (next < NodeCount && kSkeleton[next].depth == d + 1) next = appendNode(out, next, order);
    appendLine(out, d, "}");
    return next;
}

void appendFrame(std::string& out, const Pose& pose) {
    for (double v : pose.position) appendValue(out, v);
    for (double v : pose.rootRotation) appendValue(out, v);
    for (int node = Hips + 1; node < NodeCount; ++node) {
        if (isEndSite(node)) continue;
        const Angles& a = pose.joints[node];
        appendValue(out, a.z);
        appendValue(out, a.x);
        appendValue(out, a.y);
    }
    out += '\n';
}

std::string clipText(const Clip& clip) {
    std::string out = "HIERARCHY\n";
    appendNode(out, Hips, clip.rootOrder);
    out += "MOTION\nFrames: " + std::to_string(clip.frameCount) + "\n";
    out += "Frame Time: " + shortNumber(1.0 / clip.framesPerSecond) + "\n";
    Pose pose;
    for (int frame = 0; frame < clip.frameCount; ++frame) {
        pose = makePose(clip, frame, pose);
        appendFrame(out, pose);
    }
    return out;
}

double smoothStep(double u) {
    u = std::clamp(u, 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

// Walks 10 m at 1.25 m/s along an arc of 6 m radius that bends to the left,
// passing the middle of the floor after 4 s.
PathPoint walkCurve(double t) {
    const double radius = 600, speed = 125;
    const double a = speed * t / radius, middle = speed * 4 / radius;
    return {radius * (std::cos(middle) - std::cos(a)), radius * (std::sin(a) - std::sin(middle)), degrees(a)};
}

// Steps in place while turning half a turn to the left.
PathPoint turnOnSpot(double t) { return {0, 0, 180 * smoothStep((t - 0.5) / 4.0)}; }

// Runs 10.5 m at 3.5 m/s straight along +Z.
PathPoint runStraight(double t) { return {0, 350 * t - 525, 0}; }

constexpr Gait kWalk{.cycleSeconds = 1.1, .hipSwing = 22, .stepLift = 0, .kneeStance = 5,
                     .kneeSwing = 55, .armSwing = 18, .elbowBend = 12, .lean = 2, .bounce = 0};
constexpr Gait kStepInPlace{.cycleSeconds = 1.0, .hipSwing = 0, .stepLift = 20, .kneeStance = 4,
                            .kneeSwing = 0, .armSwing = 5, .elbowBend = 14, .lean = 1, .bounce = 0};
constexpr Gait kRun{.cycleSeconds = 0.7, .hipSwing = 38, .stepLift = 0, .kneeStance = 20,
                    .kneeSwing = 80, .armSwing = 35, .elbowBend = 80, .lean = 8, .bounce = 4};

const Clip kClips[] = {
    {"walk_curve.bvh", 30, 240, RootOrder::ZXY, kWalk, walkCurve},
    {"turn_on_spot.bvh", 30, 150, RootOrder::ZXY, kStepInPlace, turnOnSpot},
    {"run_straight.bvh", 60, 180, RootOrder::ZYX, kRun, runStraight},
};

bool writeClip(const std::filesystem::path& folder, const Clip& clip) {
    std::ofstream file(folder / clip.fileName, std::ios::binary | std::ios::trunc);
    file << clipText(clip);
    file.close();
    return bool(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: make_samples <output folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const Clip& clip : kClips) {
        if (!writeClip(folder, clip)) {
            std::cerr << "make_samples: cannot write " << (folder / clip.fileName) << "\n";
            return 1;
        }
    }
    return 0;
}
