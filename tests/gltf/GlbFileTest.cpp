// The written .glb, loaded back with tinygltf: its joints' world positions
// against the shared captures' reference positions, its skin against its
// bones, and what it holds for clips that are out of the ordinary.
#include "GlbModel.h"
#include "OutputCapture.h"
#include "ReferenceJoints.h"
#include "SharedData.h"
#include "motion/BVHFigure.h"
#include "gltf/GlbFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace kestrune;

namespace {
struct Capture {
    const char* name;
    double tolerance;  // of the reference positions, in file units
};

// Each name stands for two shared files, the .bvh clip and the .joints.csv with its reference
// positions.
const Capture kCaptures[] = {
    {"cmu_131_01", 1e-3}, {"cmu_131_02", 1e-3}, {"cmu_scaled_131_01", 1e-4}, {"figure8_walk", 1e-3}};

int readQuietly(BVHFigure& figure, const std::string& path) {
    OutputCapture capture;
    return figure.readFile(path);
}

// Writes into a temporary folder and returns the path. The writer's messages are captured and
// shown only if it fails; the check does not stop the test, so callers assert that the file loads.
std::string exported(const BVHFigure& figure, const std::string& name, double scale = 1.0) {
    const std::string path = (makeTempDir("glb") / name).string();
    OutputCapture capture;
    EXPECT_EQ(writeGlbFile(figure, path, scale), 0) << capture.text();
    return path;
}

class GlbFromCapture : public testing::TestWithParam<Capture> {};

TEST_P(GlbFromCapture, JointsStandWhereTheReferenceLoaderPutsThem) {
    const std::string bvh = sharedBvh(std::string(GetParam().name) + ".bvh");
    if (bvh.empty()) GTEST_SKIP() << "shared captures not found in " << sharedBvhDir();
    BVHFigure figure;
    ASSERT_EQ(readQuietly(figure, bvh), 0);
    const GlbModel glb(exported(figure, "clip.glb"));
    ASSERT_TRUE(glb.loaded) << glb.error;
    EXPECT_EQ(glb.warning, "");

    const std::vector<float> times = glb.times();
    ASSERT_EQ(times.size(), static_cast<std::size_t>(figure.numFrames));
    // Keys start at time zero, so the last one comes one frame time short of the clip's length: 3
    // frames of 0.1 s end at 0.2 s.
    EXPECT_FLOAT_EQ(times.back(), static_cast<float>((figure.numFrames - 1) * figure.frameTime));
    const auto reference = readReferenceJoints(sharedBvhDir() / (std::string(GetParam().name) + ".joints.csv"));
    // With no reference rows the loop below would check nothing and the test would pass.
    ASSERT_FALSE(reference.empty());
    for (const auto& [frame, joints] : reference) {
        const std::vector<Vector3> positions = glb.worldPositions(frame);
        // Nodes must come in the reference's order, as index i is used for both. The file may hold
        // more of them, since the mesh has a node of its own.
        ASSERT_GE(positions.size(), joints.size());
        for (std::size_t i = 0; i < joints.size(); ++i) {
            const Vector3 d = positions[i].minus(joints[i].position);
            // The tolerance applies to the largest difference along one axis, not to the distance.
            EXPECT_LT(std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}), GetParam().tolerance)
                << "frame " << frame << ", node " << i << " (" << joints[i].name << ")";
            if (!joints[i].name.empty()) {
                EXPECT_EQ(glb.model.nodes[i].name, joints[i].name);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(SharedCaptures, GlbFromCapture, testing::ValuesIn(kCaptures),
                         [](const testing::TestParamInfo<Capture>& instance) { return std::string(instance.param.name); });

// A skinned vertex goes where its joint's world matrix takes its bind position.
Vector3 skinned(const GlbModel& glb, const std::vector<Matrix4>& world, std::size_t vertex) {
    const tinygltf::Primitive& primitive = glb.model.meshes.at(0).primitives.at(0);
    const float* p = glb.values<float>(primitive.attributes.at("POSITION")) + 3 * vertex;
    // Each vertex has four joint indices, hence the step of 4. Only the first is read, which is
    // enough while its weight is 1, as the skin test checks for each vertex.
    const auto joint = glb.values<std::uint16_t>(primitive.attributes.at("JOINTS_0"))[4 * vertex];
    const tinygltf::Skin& skin = glb.model.skins.at(0);
    const float* inverse = glb.values<float>(skin.inverseBindMatrices) + 16 * joint;
    Matrix4 inverseBind;
    std::copy(inverse, inverse + 16, inverseBind.begin());
    // The inverse bind matrix applies first and takes the vertex into its joint's own space; the
    // world matrix then carries it to where the joint stands at that frame.
    return transformPoint(multiply(world[skin.joints[joint]], inverseBind), {p[0], p[1], p[2]});
}

// Distance from p to the segment from a to b.
double distanceToSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b.minus(a);
    // Clamping t keeps the nearest point on the segment: for a = (0, 0, 0), b = (10, 0, 0) and p =
    // (12, 3, 0), t is 1.2, becomes 1, and the distance runs to b, about 3.6. The ends must
    // differ, as the squared length is the divisor.
    const double t = std::clamp(p.minus(a).dot(ab) / ab.dot(ab), 0.0, 1.0);
    return p.minus(a.plus(ab.scaled(t))).length();
}

TEST(GlbSkin, EveryBoxFollowsItsBoneAtEveryFrameShown) {
    REQUIRE_SHARED_BVH(figure8_walk);
    BVHFigure figure;
    ASSERT_EQ(readQuietly(figure, figure8_walkPath), 0);
    const GlbModel glb(exported(figure, "walk.glb"));
    ASSERT_TRUE(glb.loaded) << glb.error;
    const tinygltf::Primitive& primitive = glb.model.meshes.at(0).primitives.at(0);
    const std::size_t vertices = glb.model.accessors.at(primitive.attributes.at("POSITION")).count;
    ASSERT_GT(vertices, 0u);
    ASSERT_EQ(vertices % 24, 0u);  // boxes of six faces of four corners
    const auto weights = glb.values<float>(primitive.attributes.at("WEIGHTS_0"));
    for (std::size_t k : {0u, 500u, 1063u}) {
        const std::vector<Matrix4> world = glb.worldMatrices(k);
        // The bone of a box runs from its joint to the node whose origin its far corners
        // surround (its third vertex is one of them).
        for (std::size_t box = 0; box < vertices / 24; ++box) {
            // The first of a box's 24 vertices names the joint for the whole box.
            const auto joint = glb.values<std::uint16_t>(primitive.attributes.at("JOINTS_0"))[4 * 24 * box];
            // Matrices are stored column by column, so elements 12 to 14 are the translation,
            // which is the node's origin.
            const Vector3 start{world[joint][12], world[joint][13], world[joint][14]};
            double nearest = INFINITY;
            Vector3 end;
            for (int child : glb.model.nodes[joint].children) {
                const Vector3 c{world[child][12], world[child][13], world[child][14]};
                // A joint may have several children; the one closest to the box's third vertex,
                // once skinned, is taken as the far end of this box's bone.
                const double d = skinned(glb, world, 24 * box + 2).minus(c).length();
                if (d < nearest) {
                    nearest = d;
                    end = c;
                }
            }
            const double length = end.minus(start).length();
            for (std::size_t v = 24 * box; v < 24 * box + 24; ++v) {
                EXPECT_FLOAT_EQ(weights[4 * v], 1.0f);
                // The bound covers both the box's thickness and any overshoot at its ends: on a
                // bone 40 long no vertex may be more than 6 away. A box that stayed behind or
                // turned differently from its bone would exceed it.
                EXPECT_LE(distanceToSegment(skinned(glb, world, v), start, end), 0.15 * length)
                    << "frame " << k << ", box " << box << ", vertex " << v;
            }
        }
    }
}

TEST(GlbScale, EveryLengthIsMultipliedAndNoAngle) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    BVHFigure figure;
    ASSERT_EQ(readQuietly(figure, cmu_131_01Path), 0);
    const GlbModel plain(exported(figure, "plain.glb"));
    const GlbModel scaled(exported(figure, "scaled.glb", 0.01));
    ASSERT_TRUE(plain.loaded && scaled.loaded);
    for (std::size_t k : {0u, 700u}) {
        const std::vector<Vector3> a = plain.worldPositions(k);
        const std::vector<Vector3> b = scaled.worldPositions(k);
        ASSERT_EQ(a.size(), b.size());
        // A joint at (10, 90, 5) must come out at (0.1, 0.9, 0.05). This holds along a chain only
        // if every offset and the root's motion are scaled while the rotations stay as they are.
        for (std::size_t i = 0; i < a.size(); ++i) EXPECT_LT(b[i].minus(a[i].scaled(0.01)).length(), 1e-5);
    }
}

// A clip without frames gives a file without an animation, a single frame gives one key at time
// zero, and a frame time of zero or less is replaced by 1/30 s, so that the second of two keys
// lies at 1/30.
TEST(GlbClips, OutOfTheOrdinaryClipsStillMakeValidFiles) {
    struct Case {
        const char* name;
        std::string motion;
        std::size_t keys;
        float lastTime;
    };
    // The root's six channels are why each motion line below has six numbers, and the End Site
    // adds the second node.
    const std::string hierarchy =
        "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation "
        "Yrotation\n\tEnd Site\n\t{\n\t\tOFFSET 0 1 0\n\t}\n}\n";
    const Case cases[] = {
        {"no frames", "MOTION\nFrames: 0\nFrame Time: 0.1\n", 0, 0.0f},
        {"one frame", "MOTION\nFrames: 1\nFrame Time: 0.1\n1 2 3 0 0 90\n", 1, 0.0f},
        {"zero frame time", "MOTION\nFrames: 2\nFrame Time: 0\n1 2 3 0 0 0\n1 2 3 0 0 0\n", 2, 1.0f / 30},
        {"negative frame time", "MOTION\nFrames: 2\nFrame Time: -1\n1 2 3 0 0 0\n1 2 3 0 0 0\n", 2, 1.0f / 30},
    };
    for (const Case& c : cases) {
        const std::string bvh = (makeTempDir("glb") / "clip.bvh").string();
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the figure reads it.
        std::ofstream(bvh) << hierarchy + c.motion;
        BVHFigure figure;
        ASSERT_EQ(readQuietly(figure, bvh), 0) << c.name;
        const GlbModel glb(exported(figure, "clip.glb"));
        ASSERT_TRUE(glb.loaded) << c.name << ": " << glb.error;
        EXPECT_EQ(glb.model.nodes.size(), 3u) << c.name;  // root, End Site, the mesh
        EXPECT_EQ(glb.model.animations.size(), c.keys > 0 ? 1u : 0u) << c.name;
        // Without an animation there are no key times to read.
        if (c.keys == 0) continue;
        EXPECT_EQ(glb.times().size(), c.keys) << c.name;
        EXPECT_FLOAT_EQ(glb.times().back(), c.lastTime) << c.name;
    }
}

// A figure with nothing read in returns 19 and creates no file; a path that cannot be opened
// returns 18. The message is compared as well as the code. The empty case comes first because it
// needs no shared capture.
TEST(GlbWrite, FailuresLeaveNoFileAndAreReportedAsTheBvhWriterReportsThem) {
    BVHFigure empty;
    const std::string path = (makeTempDir("glb") / "none.glb").string();
    OutputCapture capture;
    EXPECT_EQ(writeGlbFile(empty, path), 19);
    EXPECT_EQ(capture.text(), "No File read in to write out.\n");
    EXPECT_FALSE(std::filesystem::exists(path));

    REQUIRE_SHARED_BVH(cmu_131_01);
    BVHFigure figure;
    ASSERT_EQ(readQuietly(figure, cmu_131_01Path), 0);
    // A capture of its own, begun after the clip is read, so that its text holds what the second
    // write reports and not the first message.
    OutputCapture second;
    EXPECT_EQ(writeGlbFile(figure, "/nonexistent-folder/clip.glb"), 18);
    EXPECT_NE(second.text().find("Error, can't open file name '/nonexistent-folder/clip.glb'"), std::string::npos);
}
}  // namespace
