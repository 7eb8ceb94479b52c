// Joint positions as the figure draws them, read back from OpenGL feedback,
// against the reference positions of the shared captures, after a round trip
// through the writer, and after saving a moved and turned figure.
#include "BVHFiles.h"
#include "DrawnJoints.h"
#include "ReferenceJoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kestrune;

namespace {
// Compares joint positions taken from the drawn figure with a set of expected ones, joint by
// joint. For the shared captures, the expected positions come from the CSV beside each BVH file,
// and the same check runs again on a copy that was saved and read back. The other test edits the
// tracks of a figure, records what it draws, saves it, and compares the drawing of the file read
// back with that record. The tolerance is set per capture.
struct Capture {
    const char* name;
    double tolerance;
};

const Capture kCaptures[] = {
    {"cmu_131_01", 1e-3}, {"cmu_131_02", 1e-3}, {"cmu_scaled_131_01", 1e-4}, {"figure8_walk", 1e-3}};

// The size check keeps the loop from reading past the end of either list. A failed ASSERT leaves
// only this helper, so the calling test goes on to its next frame.
void expectNear(const std::vector<Vector3>& got, const std::vector<Vector3>& expected, double tolerance) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, expected[i].x, tolerance) << "joint " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, tolerance) << "joint " << i;
        EXPECT_NEAR(got[i].z, expected[i].z, tolerance) << "joint " << i;
    }
}

void expectReferencePositions(const BVHFigure& f, const std::string& csv, double tolerance) {
    for (const auto& [frame, joints] : readReferenceJoints(csv)) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        std::vector<Vector3> expected;
        for (const ReferenceJoint& j : joints) expected.push_back(j.position);
        // The reference joints carry no link to the nodes: they are paired by position in a
        // pre-order walk, and the names are compared to show that both lists run in the same
        // order.
        const std::vector<const BVHNode*> nodes = preOrder(*f.root);
        ASSERT_EQ(nodes.size(), joints.size());
        for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i]->name, joints[i].name);
        expectNear(drawnPositions(f, frame, expected), expected, tolerance);
    }
}

std::string csvOf(const std::string& name) { return (sharedBvhDir() / (name + ".joints.csv")).string(); }
}  // namespace

TEST(BVHJointPositions, SharedCapturesAndTheirSavedCopiesDrawTheReferencePositions) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    for (const Capture& c : kCaptures) {
        SCOPED_TRACE(c.name);
        BVHFigure f;
        ASSERT_EQ(quietly([&] { return f.readFile(sharedBvh(std::string(c.name) + ".bvh")); }), 0);
        expectReferencePositions(f, csvOf(c.name), c.tolerance);
        const std::string path = (makeTempDir("bvh") / "saved.bvh").string();
        ASSERT_EQ(quietly([&] { return f.writeFile(path); }), 0);
        BVHFigure back;
        ASSERT_EQ(quietly([&] { return back.readFile(path); }), 0);
        expectReferencePositions(back, csvOf(c.name), c.tolerance);
    }
}

// The saved file, read again without any path edit, draws the figure where
// and as it was drawn before saving: moved, offset and turned.
TEST(BVHJointPositions, SavedFileDrawsWhatWasDrawn) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    for (const char* name : {"cmu_131_01", "figure8_walk"}) {  // Z Y X root at 0; X Y Z root off 0
        SCOPED_TRACE(name);
        BVHFigure f;
        ASSERT_EQ(quietly([&] { return f.readFile(sharedBvh(std::string(name) + ".bvh")); }), 0);
        for (int i = 0; i < f.numFrames; ++i) {
            f.placementTrack[i] = f.placementTrack[i].plus(Vector3(5, 0, -3));
            f.offsetTrack[i] = Vector3(1, 0.5, 2);
            // Every seventh frame is left unturned and the others turn by a growing angle. Of the
            // frames compared below, frame 0 has no turn, frame 1 has 30.1 and frame 250 has 55,
            // so both cases are covered.
            f.yawTrack[i].setY(i % 7 == 0 ? 0.0 : 30.0 + 0.1 * i);
        }
        // Frame 250 requires captures of more than 250 frames.
        const std::vector<int> frames = {0, 1, 250, f.numFrames - 1};
        std::vector<std::vector<Vector3>> drawn;
        for (int frame : frames) {
            // The first pass is given only the corners of a wide box and the second the positions
            // found by the first, so the positions kept come from a call that was given points
            // close to the result.
            const std::vector<Vector3> rough = drawnPositions(f, frame, {Vector3(-400, -400, -400), Vector3(400, 400, 400)});
            drawn.push_back(drawnPositions(f, frame, rough));
        }
        const std::string path = (makeTempDir("bvh") / "saved.bvh").string();
        // One capture covers both the save and the read. Its text is taken before the checks, so
        // that both steps can be searched for messages.
        OutputCapture capture;
        const int saved = f.writeFile(path);
        BVHFigure back;
        const int read = back.readFile(path);
        const std::string output = capture.text();
        ASSERT_EQ(saved, 0);
        ASSERT_EQ(read, 0);
        // Reader warnings begin with "**" and error reports with "*****", so this one search rules
        // out both.
        EXPECT_EQ(output.find("**"), std::string::npos) << output;
        for (std::size_t k = 0; k < frames.size(); ++k) {
            SCOPED_TRACE("frame " + std::to_string(frames[k]));
            expectNear(drawnPositions(back, frames[k], drawn[k]), drawn[k], 1e-3);
        }
    }
}
