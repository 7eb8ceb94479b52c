// Footskate of the saved files measured from three.js's positions agrees with the project's own measure.
#include "BVHFiles.h"
#include "JointSkate.h"
#include "PathEdits.h"
#include "SharedData.h"
#include "ThreeReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {
// Measures foot sliding twice, from joint positions worked out by the project and from those
// three.js gives for the same file, and expects the two to agree. For each clip, measureOriginal
// fixes the joints, the height and the contact frames from the unedited file. compare then reuses
// them for the original and for each saved edit, so measureOriginal has to run first. Every edit
// is combined with every pair of switches.
struct Clip {
    const char* name;
    bool shared;
};

const Clip kClips[] = {{"cmu_131_01", true},  {"cmu_131_02", true},    {"cmu_scaled_131_01", true},
                       {"figure8_walk", true}, {"walk_curve", false}, {"turn_on_spot", false}};

struct Mode {
    const char* label;
    RelayModes switches;
};
// All four combinations of the two switches, so an edit is tried with neither, each alone and
// both.
const Mode kModes[] = {{"plain", {false, false}}, {"keep_speed", {true, false}}, {"feet_planted", {false, true}},
                       {"both", {true, true}}};

std::string clipPath(const Clip& clip) {
    return clip.shared ? sharedBvh(std::string(clip.name) + ".bvh")
                       : (fs::path(KESTRUNE_SOURCE_DIR) / "samples" / (std::string(clip.name) + ".bvh")).string();
}

// Skate of every ankle, ball and tip, contacts from the original's positions,
// as read here and as read by three.js.
struct TwoReaders {
    BVHFigure structure;
    std::vector<SkateJoint> joints;
    double height = 0;
    // Each reader keeps the contacts found from its own positions, so neither figure leans on the
    // other reader's.
    std::vector<std::vector<bool>> ownContacts, threeContacts;

    // A fatal assertion ends only this method, leaving the later members unfilled, so the caller
    // has to test for failure itself.
    void measureOriginal(const std::string& file) {
        ASSERT_EQ(quietly([&] { return structure.readFile(file); }), 0);
        joints = skateJoints(structure);
        height = skateHeight(structure);
        ownContacts = skateContacts(jointFrames(structure), joints, structure.frameTime, height);
        const LoaderResult three = readWithThree("joint_positions.mjs", file);
        ASSERT_EQ(three.errors, "");
        threeContacts = skateContacts(three.frames, joints, structure.frameTime, height);
    }
    // Prints both figures per joint and expects them within 1 %.
    void compare(const std::string& file, const std::string& label) {
        BVHFigure saved;
        ASSERT_EQ(quietly([&] { return saved.readFile(file); }), 0);
        const LoaderResult three = readWithThree("joint_positions.mjs", file);
        ASSERT_EQ(three.errors, "");
        const std::vector<double> own = skatePercent(jointFrames(saved), joints, ownContacts, height);
        const std::vector<double> outside = skatePercent(three.frames, joints, threeContacts, height);
        std::printf("%-40s", label.c_str());
        for (std::size_t j = 0; j < joints.size(); ++j) {
            std::printf(" %6.3f/%6.3f", own[j], outside[j]);
            // The margin is 1 % of the larger figure: 2.000 against 2.015 passes with 0.02015,
            // 2.000 against 2.030 fails with 0.0203. The added 1e-6 lets two figures at or near
            // zero pass.
            EXPECT_NEAR(own[j], outside[j], 0.01 * std::max(own[j], outside[j]) + 1e-6) << label << " " << joints[j].label;
        }
        std::printf("\n");
    }
};

class ThreeSkate : public ::testing::TestWithParam<Clip> {};

// Each clip edited three ways with each pair of switches, saved, and read
// back by both readers; the table shows "here/three.js" per joint.
TEST_P(ThreeSkate, SavedFilesSkateAlikeInThreeAndHere) {
    REQUIRE_THREE();
    REQUIRE_SHARED_BVH(cmu_131_01);
    const std::string source = clipPath(GetParam());
    TwoReaders readers;
    readers.measureOriginal(source);
    // Without this return the loop below would go on with missing joints or contacts.
    if (HasFatalFailure()) return;
    std::printf("skate in %% of height per contact frame, here/three.js:\n%-40s", GetParam().name);
    for (const SkateJoint& j : readers.joints) std::printf(" %13.13s", j.label.c_str());
    std::printf("\n");
    readers.compare(source, "original");
    const fs::path dir = makeTempDir("skate");
    for (PathEditKind edit : {PathEditKind::SideQuarter, PathEditKind::SideHalf, PathEditKind::ForwardEighth})
        for (const Mode& mode : kModes) {
            // All twelve edits are saved under this one path, so each must be compared before the
            // next is written.
            const std::string saved = (dir / "edited.bvh").string();
            ASSERT_TRUE(quietly([&] { return saveEdited(source, edit, mode.switches, saved) ? 0 : 1; }) == 0);
            readers.compare(saved, std::string(editLabel(edit)) + " " + mode.label);
        }
    fs::remove_all(dir);
}

// The clip's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Clips, ThreeSkate, ::testing::ValuesIn(kClips),
                         [](const ::testing::TestParamInfo<Clip>& clip) { return std::string(clip.param.name); });
}  // namespace
