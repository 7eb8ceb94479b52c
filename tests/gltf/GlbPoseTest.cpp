// The written .glb, loaded back with tinygltf, shows every joint where the
// editor draws it (FigurePose): on the shared captures, edited and not, and
// for every order of rotation channels.
#include "GlbModel.h"
#include "BVHFiles.h"
#include "OutputCapture.h"
#include "ReferencePositions.h"
#include "SharedData.h"
#include "TranslatingJoints.h"
#include "motion/BVHFigure.h"
#include "motion/FigurePose.h"
#include "math/BoundBox.h"
#include "gltf/GlbFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace kestrune;

namespace {
enum class Edit { None, MovedAndTurned, MovedNotTurned };

struct PoseCase {
    const char* capture;
    Edit edit;
};

// Moves the figure sideways and turns it, frame by frame, as a path edit does.
void edit(BVHFigure& figure, Edit how, double height) {
    if (how == Edit::None) return;
    for (int i = 0; i < figure.numFrames; ++i) {
        figure.placementTrack[i] = figure.placementTrack[i].plus(Vector3(0.5 * height * std::sin(i / 90.0), 0, 0.01 * height * i));
        figure.yawTrack[i].y = 70.0 * std::sin(i / 60.0);
    }
    figure.adjustRotation = how == Edit::MovedAndTurned;
}

double heightOf(const BVHFigure& figure) {
    BoundBox box;
    EXPECT_EQ(figure.computeBoundBox(0, &box), 0);
    return box.maxY() - box.minY();
}

// Every node of the .glb against the pose, at several frames, within 1e-4 of the height.
void expectGlbShowsThePose(BVHFigure& figure, const std::string& what) {
    const std::string path = (makeTempDir("glb") / "clip.glb").string();
    {
        OutputCapture quiet;
        ASSERT_EQ(writeGlbFile(figure, path), 0);
    }
    const GlbModel glb(path);
    ASSERT_TRUE(glb.loaded) << glb.error;
    const double tolerance = 1e-4 * heightOf(figure);
    FigurePose pose;
    const int last = figure.numFrames - 1;
    for (int frame : {0, 1, last / 3, last / 2, last}) {
        ASSERT_EQ(pose.evaluate(figure, frame), 0);
        const std::vector<Vector3> positions = glb.worldPositions(static_cast<std::size_t>(frame));
        ASSERT_EQ(positions.size(), pose.size() + 1);  // and the mesh node
        double worst = 0.0;
        for (std::size_t i = 0; i < pose.size(); ++i) worst = std::max(worst, positions[i].minus(pose.position(i)).length());
        EXPECT_LT(worst, tolerance) << what << ", frame " << frame;
    }
}

class GlbShowsThePose : public testing::TestWithParam<PoseCase> {};

TEST_P(GlbShowsThePose, AtSeveralFrames) {
    const std::string bvh = sharedBvh(std::string(GetParam().capture) + ".bvh");
    if (bvh.empty()) GTEST_SKIP() << "shared captures not found in " << sharedBvhDir();
    BVHFigure figure;
    {
        OutputCapture quiet;
        ASSERT_EQ(figure.readFile(bvh), 0);
    }
    edit(figure, GetParam().edit, heightOf(figure));
    expectGlbShowsThePose(figure, GetParam().capture);
}

const PoseCase kCases[] = {
    {"cmu_131_01", Edit::None},           {"cmu_131_02", Edit::None},          {"cmu_scaled_131_01", Edit::None},
    {"figure8_walk", Edit::None},         {"cmu_131_01", Edit::MovedAndTurned}, {"figure8_walk", Edit::MovedAndTurned},
    {"cmu_scaled_131_01", Edit::MovedNotTurned},
};

std::string caseName(const testing::TestParamInfo<PoseCase>& instance) {
    const char* edits[] = {"Unedited", "MovedAndTurned", "MovedNotTurned"};
    return std::string(instance.param.capture) + "_" + edits[static_cast<int>(instance.param.edit)];
}

INSTANTIATE_TEST_SUITE_P(SharedCaptures, GlbShowsThePose, testing::ValuesIn(kCases), caseName);

TEST(GlbRotationOrders, EveryOrderOfChannelsIsConvertedAsItIsDrawn) {
    const char* orders[] = {"Xrotation Yrotation Zrotation", "Xrotation Zrotation Yrotation",
                            "Yrotation Xrotation Zrotation", "Yrotation Zrotation Xrotation",
                            "Zrotation Xrotation Yrotation", "Zrotation Yrotation Xrotation"};
    for (const char* root : orders) {
        for (const char* joint : orders) {
            const std::string text =
                std::string("HIERARCHY\nROOT Hips\n{\n\tOFFSET 1 2 3\n\tCHANNELS 6 Xposition Yposition Zposition ") +
                root + "\n\tJOINT Arm\n\t{\n\t\tOFFSET 0 10 2\n\t\tCHANNELS 3 " + joint +
                "\n\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 4 5 6\n\t\t}\n\t}\n}\nMOTION\nFrames: 3\nFrame Time: 0.1\n"
                "1 2 3 30 -60 100 80 20 -170\n4 5 6 -150 89 12 -45 135 60\n7 8 9 0 90 180 91 -91 45\n";
            const std::string path = (makeTempDir("glb") / "orders.bvh").string();
            std::ofstream(path) << text;
            BVHFigure figure;
            {
                OutputCapture quiet;
                ASSERT_EQ(figure.readFile(path), 0);
            }
            expectGlbShowsThePose(figure, std::string(root) + " / " + joint);
        }
    }
}

// Joints below the root that translate move in the export as in the file:
// every node at every frame exported where a reader of the BVH text apart
// from the editor puts it, scaled; each such joint has its own translation
// channel. The whole clip in centimetres, and a range of its last two frames.
TEST(GlbTranslatingJoints, EveryNodeStandsWhereTheFilePutsIt) {
    BVHFigure figure;
    ASSERT_EQ(readText(figure, kTranslatingJointsClip).code, 0);
    const ReferencePositions reference(kTranslatingJointsClip);
    struct Export {
        double scale;
        std::size_t first;  // the clip's frame at the first key
        int (*write)(const BVHFigure&, const std::string&);
    };
    const Export exports[] = {
        {0.01, 0, [](const BVHFigure& f, const std::string& path) { return writeGlbFile(f, path, 0.01); }},
        {1.0, 1, [](const BVHFigure& f, const std::string& path) { return writeGlbFrameRange(f, path, 1, 2); }},
    };
    for (const Export& e : exports) {
        SCOPED_TRACE(e.first);
        const std::string path = (makeTempDir("glb") / "clip.glb").string();
        ASSERT_EQ(quietly([&] { return e.write(figure, path); }), 0);
        const GlbModel glb(path);
        ASSERT_TRUE(glb.loaded) << glb.error;
        int moved = 0;
        for (const auto& channel : glb.animation().channels) moved += channel.target_path == "translation";
        EXPECT_EQ(moved, 4);  // the root, Chest, Head and Jaw
        ASSERT_EQ(glb.times().size(), reference.frames() - e.first);
        const double tolerance = 1e-6 * e.scale * reference.height(0);
        for (std::size_t key = 0; key < glb.times().size(); ++key) {
            const auto expected = reference.pose(e.first + key);
            const std::vector<Vector3> positions = glb.worldPositions(key);
            ASSERT_EQ(positions.size(), expected.size() + 1);  // and the mesh node
            for (std::size_t i = 0; i < expected.size(); ++i) {
                const Vector3 want(e.scale * expected[i][0], e.scale * expected[i][1], e.scale * expected[i][2]);
                EXPECT_LE(positions[i].minus(want).length(), tolerance) << "key " << key << ", node " << i;
            }
        }
    }
}
}  // namespace
