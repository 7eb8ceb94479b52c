// Save Range As with "Blend loop ends": the saved range read back loops without a jump, and a .glb name exports the range.
#include "document/Document.h"

#include "motion/LoopBlend.h"


#include "GlbModel.h"
#include "OutputCapture.h"
#include "PosePositions.h"
#include "SharedData.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace kestrune;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A 3 x 3 rotation by rows, turning column vectors.
struct Turn {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    Turn then(int axis, double degrees) const {
        const double c = std::cos(degrees * kPi / 180), s = std::sin(degrees * kPi / 180);
        Turn r;
        const int j = (axis + 1) % 3, k = (axis + 2) % 3;
        r.m[j][j] = c, r.m[j][k] = -s, r.m[k][j] = s, r.m[k][k] = c;
        Turn p;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) p.m[a][b] = m[a][0] * r.m[0][b] + m[a][1] * r.m[1][b] + m[a][2] * r.m[2][b];
        return p;
    }
    Vector3 apply(const Vector3& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
};

double axisValue(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Every node's position relative to the root, turned so that the root faces
// +Z, at each frame of a clip read back: the joints' offsets and their
// rotation channels composed in channel order, apart from the editor's pose;
// and the root's heading (radians) at each frame.
struct Poses {
    std::vector<std::vector<Vector3>> frames;
    std::vector<double> headings;
};

Poses rootRelativePoses(const BVHFigure& clip) {
    Poses poses;
    for (int f = 0; f < clip.numFrames; ++f) {
        std::vector<Vector3> positions;
        struct Pending {
            const BVHNode* node;
            Turn parent;
            Vector3 at;
        };
        std::vector<Pending> pending{{clip.root.get(), Turn(), Vector3()}};
        double heading = 0;
        while (!pending.empty()) {
            const Pending p = pending.back();
            pending.pop_back();
            const Vector3 at = p.node == clip.root.get() ? Vector3() : p.at.plus(p.parent.apply(p.node->offset));
            Turn turn = p.parent;
            const DataFormat& format = p.node->data.format;
            for (int c = 0; c < format.channelCount(); ++c)
                if (format.channels[c].type == ChannelType::ROTATE)
                    turn = turn.then(format.channels[c].axis, axisValue(p.node->data.rotations[f], format.channels[c].axis));
            if (p.node == clip.root.get()) {
                const Vector3 forward = turn.apply(Vector3(0, 0, 1));
                heading = std::atan2(forward.x, forward.z);
            }
            positions.push_back(at);
            for (auto child = p.node->children.rbegin(); child != p.node->children.rend(); ++child)
                pending.push_back({child->get(), turn, at});
        }
        const double c = std::cos(heading), s = std::sin(heading);
        for (Vector3& v : positions) v = Vector3(c * v.x - s * v.z, v.y, s * v.x + c * v.z);
        poses.frames.push_back(positions);
        poses.headings.push_back(heading);
    }
    return poses;
}

// Root mean square over the nodes of their distances between two poses.
double poseStep(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i].minus(b[i]).dot(a[i].minus(b[i]));
    return std::sqrt(sum / a.size());
}

double medianStep(const std::vector<std::vector<Vector3>>& poses) {
    std::vector<double> steps;
    for (std::size_t f = 0; f + 1 < poses.size(); ++f) steps.push_back(poseStep(poses[f], poses[f + 1]));
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    return steps[steps.size() / 2];
}

std::string samplePath(const char* name) {
    return (std::filesystem::path(KESTRUNE_SOURCE_DIR) / "samples" / name).string();
}

class SaveRangeLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        document.setDialogs({[](const std::string&) { return UnsavedEditsChoice::Discard; },
                             [](const std::string&) { return true; },
                             [this](const std::string& message) { alerts.push_back(message); },
                             [](const std::string&) { return ChangedFileChoice::Cancel; }});
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Save Range As, or with marked false the whole clip as a full save
    // writes it (the clip stays unsaved).
    std::string saveRange(const std::string& name, bool blend, bool marked = true) {
        const std::string path = (dir / name).string();
        document.setBlendLoopEnds(blend);
        const FrameMarks marks = document.marks();
        if (!marked) document.marks().clear();
        OutputCapture quiet;
        document.saveRangeAs(path);
        document.marks() = marks;
        return path;
    }

    Document document;
    std::filesystem::path dir = makeTempDir("range-loop");
    std::vector<std::string> alerts;
};

// The clip's frame step where the range's ends meet: into its first frame
// (out of it when the range starts the clip), or the median step, whichever
// is larger. A seam no larger than that moves as the clip moves there.
double typicalStepAtSeam(const std::vector<std::vector<Vector3>>& clip, int first) {
    const double there = first > 0 ? poseStep(clip[first - 1], clip[first]) : poseStep(clip[0], clip[1]);
    return std::max(there, medianStep(clip));
}

std::unique_ptr<BVHFigure> readBack(const std::string& path) {
    auto clip = std::make_unique<BVHFigure>();
    OutputCapture quiet;
    EXPECT_EQ(clip->readFile(path), 0) << path;
    return clip;
}

struct LoopCase {
    const char* clip;
    bool shared;     // a shared capture, else a sample
    int first, last;  // the marks; first -1 for the marks Make Loop sets
    bool edited;     // Keep Speed on and a control point dragged
};

const LoopCase kLoopCases[] = {
    {"walk_curve.bvh", false, 40, 190, false},  {"walk_curve.bvh", false, 40, 190, true},
    {"walk_curve.bvh", false, 0, 150, false},   {"turn_on_spot.bvh", false, 10, 120, false},
    {"cmu_131_01.bvh", true, 100, 400, false},  {"figure8_walk.bvh", true, 200, 700, false},
    {"figure8_walk.bvh", true, 0, 333, false},  {"figure8_walk.bvh", true, -1, 0, false},
};

}  // namespace

// Each range is saved without and with the blend and read back; poses are
// the joints relative to the root, heading removed, computed here from the
// files' values. The seam of the blended range is an ordinary step of the
// clip where it lies, the frames before the blend are the plain save's, and
// the root goes on over the ground and keeps its heading.
TEST_F(SaveRangeLoopTest, BlendedLoopEndsMeetWithoutAJumpAndKeepTheFramesBefore) {
    for (const LoopCase& c : kLoopCases) {
        SCOPED_TRACE(std::string(c.clip) + " " + std::to_string(c.first) + "-" + std::to_string(c.last));
        const std::string path = c.shared ? sharedBvh(c.clip) : samplePath(c.clip);
        if (path.empty() && sharedBvhRequired()) FAIL() << "shared captures not found (CI is set)";
        if (path.empty()) continue;
        {
            OutputCapture quiet;
            ASSERT_TRUE(document.load(path));
            if (c.edited) {
                document.setKeepSpeed(true);
                ControlPoint& point = *std::next(document.controlPoints().begin(), 4);
                point.setPosition(point.getX() + 30, point.getY(), point.getZ() - 20);
                document.commitPointMoves();
            }
        }
        if (c.first < 0) {
            ASSERT_TRUE(document.makeLoop());
        } else {
            document.marks().set(c.first, c.last);
        }
        const FrameMarks::Range range = document.markedRange();
        const std::string wholePath = saveRange("whole.bvh", false, false);
        const std::vector<std::string> plain = textLines(readWholeFile(saveRange("plain.bvh", false)));
        const std::string loopedPath = saveRange("looped.bvh", true);
        const std::vector<std::string> looped = textLines(readWholeFile(loopedPath));
        ASSERT_TRUE(alerts.empty()) << alerts[0];

        const int blend = loopBlendFrames(document.figure(), range.count());
        const std::size_t frameLines = std::find(plain.begin(), plain.end(), "MOTION") - plain.begin() + 3;
        ASSERT_EQ(looped.size(), plain.size());
        EXPECT_TRUE(std::equal(plain.begin(), plain.end() - blend, looped.begin())) << "the frames before the blend";
        EXPECT_NE(plain.back(), looped.back());
        EXPECT_EQ(plain.size(), frameLines + range.count());

        const auto plainClip = readBack((dir / "plain.bvh").string());
        const auto loopedClip = readBack(loopedPath);
        const Poses saved = rootRelativePoses(*loopedClip);
        const Poses unblended = rootRelativePoses(*plainClip);
        const double typical = typicalStepAtSeam(rootRelativePoses(*readBack(wholePath)).frames, range.first);
        EXPECT_LE(poseStep(saved.frames.back(), saved.frames.front()), typical * 1.01);
        if (c.first >= 0) {
            EXPECT_GT(poseStep(unblended.frames.back(), unblended.frames.front()), 3 * typical) << "no jump to mend";
        }
        for (int f = 0; f < range.count(); ++f) {
            const Vector3 a = plainClip->root->data.positions[f], b = loopedClip->root->data.positions[f];
            EXPECT_EQ(a.x, b.x) << f;
            EXPECT_EQ(a.z, b.z) << f;
            EXPECT_NEAR(std::remainder(saved.headings[f] - unblended.headings[f], 2 * kPi), 0, 1e-5) << f;
        }
    }
}

// The blended range exported to a .glb name is the blended range saved as BVH.
TEST_F(SaveRangeLoopTest, ABlendedRangeExportsAsItSaves) {
    {
        OutputCapture quiet;
        ASSERT_TRUE(document.load(samplePath("walk_curve.bvh")));
    }
    document.marks().set(40, 190);
    const auto saved = readBack(saveRange("looped.bvh", true));
    const GlbModel model(saveRange("looped.glb", true));
    ASSERT_TRUE(model.loaded) << model.error;
    ASSERT_EQ(model.times().size(), 151u);
    for (int f = 0; f < saved->numFrames; ++f) {
        const std::vector<Vector3> exported = model.worldPositions(f);
        const std::vector<Vector3> read = posePositions(*saved, f);
        for (std::size_t i = 0; i < read.size(); ++i)
            ASSERT_LT(exported[i].minus(read[i]).length(), 1e-3) << "frame " << f << " node " << i;
    }
}
