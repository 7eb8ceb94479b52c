// Keep Speed alone slides the feet no more than the plain re-lay, where the figure stands and turns.
#include "BVHFiles.h"
#include "JointSkate.h"
#include "PathEdits.h"
#include "SharedData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace kestrune;

namespace {

struct Clip {
    const char* name;
    std::string file;
    bool everyJoint;  // every ankle, ball and tip; else the tips and the worst joint
};

struct Measure {
    std::vector<SkateJoint> joints;
    std::vector<std::vector<bool>> contacts;
    double height = 0;

    explicit Measure(const std::string& file) {
        BVHFigure figure;
        EXPECT_EQ(quietly([&] { return figure.readFile(file); }), 0);
        joints = skateJoints(figure);
        height = skateHeight(figure);
        contacts = skateContacts(jointFrames(figure), joints, figure.frameTime, height);
    }
    std::vector<double> ofSaved(const std::string& source, PathEditKind edit, RelayModes modes) const {
        const std::string saved = (makeTempDir("keep-speed-skate") / "edited.bvh").string();
        BVHFigure figure;
        EXPECT_EQ(quietly([&] { return saveEdited(source, edit, modes, saved) ? figure.readFile(saved) : 1; }), 0);
        return skatePercent(jointFrames(figure), joints, contacts, height);
    }
};

// Where the root walks slowly and the figure turns (a turn on the spot, the
// slow turning walk of cmu_131_01), the path's direction changes fast for
// little travel. Keep Speed places the frames at other parameters of the
// edited curve than the plain re-lay; were each turned by the path's
// direction there against its own, the figure would spin on its standing
// feet. After each standard edit, measured on the saved file.
TEST(KeepSpeedSkate, StandingTurnsSlideNoMoreThanInThePlainReLay) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    const Clip clips[] = {{"turn_on_spot", std::string(KESTRUNE_SOURCE_DIR) + "/samples/turn_on_spot.bvh", true},
                          {"cmu_131_01", cmu_131_01Path, false}};
    for (const Clip& clip : clips) {
        const Measure measure(clip.file);
        ASSERT_EQ(measure.joints.size(), 6u) << clip.name;
        for (PathEditKind edit : {PathEditKind::SideQuarter, PathEditKind::SideHalf, PathEditKind::ForwardEighth}) {
            const std::vector<double> plain = measure.ofSaved(clip.file, edit, {false, false});
            const std::vector<double> kept = measure.ofSaved(clip.file, edit, {true, false});
            double worstPlain = 0, worstKept = 0;
            for (std::size_t j = 0; j < plain.size(); ++j) {
                worstPlain = std::max(worstPlain, plain[j]);
                worstKept = std::max(worstKept, kept[j]);
                if (clip.everyJoint || j % 3 == 2) {
                    EXPECT_LE(kept[j], plain[j]) << clip.name << " " << editLabel(edit) << " " << measure.joints[j].label;
                }
            }
            EXPECT_LT(worstKept, 0.75 * worstPlain) << clip.name << " " << editLabel(edit);
        }
    }
}

}  // namespace
