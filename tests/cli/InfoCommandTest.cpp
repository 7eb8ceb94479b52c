// The info subcommand's text and JSON facts, the figure's height and guessed units, and failed files.
#include "BVHFiles.h"
#include "CliRun.h"
#include "ReferenceJoints.h"
#include "ReferencePositions.h"
#include "TranslatingJoints.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kestrune;

namespace {
// Checks what the info subcommand tells about a clip, as JSON and as text. The parametrised test
// runs once per row of kCaptures and takes the expected height from reference positions stored
// beside the capture; the other tests write small clips whose facts can be worked out by hand.
// With --json, out holds one array with an object per file, while findings and the summary go to
// err. In the text form the summary follows the report on out.
struct InfoCase {
    const char* name;
    int joints;
    int endSites;
    int channels;
    int frames;
    const char* units;
};

// The channel counts fit a root with six channels and three for each other joint: 6 + 30 * 3 = 96
// and 6 + 22 * 3 = 72. The two cmu rows have the same shape but different guesses, because the
// guess rests on height and not on the skeleton.
const InfoCase kCaptures[] = {
    {"cmu_131_01", 31, 7, 96, 994, "unknown"},
    {"cmu_scaled_131_01", 31, 7, 96, 995, "m"},
    {"figure8_walk", 23, 7, 72, 1064, "inches"},
};

// The figure's height in frame 0 from the reference positions: the extent in y.
double referenceHeight(const std::string& name) {
    const auto frames = readReferenceJoints(sharedBvhDir() / (name + ".joints.csv"));
    const auto& joints = frames.at(0);
    // Compares y alone and yields iterators into joints, so frames has to outlive them and the
    // frame must hold at least one joint.
    const auto [low, high] = std::minmax_element(joints.begin(), joints.end(), [](const auto& a, const auto& b) {
        return a.position.y < b.position.y;
    });
    return high->position.y - low->position.y;
}

class InfoOfCapture : public testing::TestWithParam<InfoCase> {};

TEST_P(InfoOfCapture, JsonTellsTheClipsShapeAndTheFiguresHeight) {
    const InfoCase& c = GetParam();
    const std::string file = sharedBvh(std::string(c.name) + ".bvh");
    // An empty path means the capture is not on this machine, and the case is skipped rather than
    // failed.
    if (file.empty()) GTEST_SKIP() << "shared captures not found in " << sharedBvhDir();
    const CliResult result = runCli({"info", "--json", file});
    ASSERT_EQ(result.status, 0) << result.err;
    // The summary goes to err so that all of out can be parsed as JSON.
    EXPECT_EQ(result.err, "1 file: 1 ok, 0 warned, 0 failed\n");
    // The result is an array even for a single file.
    const nlohmann::json facts = nlohmann::json::parse(result.out).at(0);
    EXPECT_EQ(facts.at("file"), file);
    EXPECT_EQ(facts.at("joints"), c.joints);
    EXPECT_EQ(facts.at("endSites"), c.endSites);
    EXPECT_EQ(facts.at("channels"), c.channels);
    EXPECT_EQ(facts.at("frames"), c.frames);
    EXPECT_EQ(facts.at("units"), c.units);
    EXPECT_NEAR(facts.at("figureHeight").get<double>(), referenceHeight(c.name), 2e-3);
    // Every frame lasts one frame time, the last included, so the duration is frames * frameTime
    // and not one interval less.
    EXPECT_NEAR(facts.at("duration").get<double>(), c.frames * facts.at("frameTime").get<double>(), 1e-12);
}

// The row's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(SharedCaptures, InfoOfCapture, testing::ValuesIn(kCaptures),
                         [](const testing::TestParamInfo<InfoCase>& instance) { return std::string(instance.param.name); });

// The height counts the joints below the root where their translation
// values put them: the Head 50 units up.
TEST(InfoCommand, HeightHoldsTheJointsThatTranslate) {
    const std::string file = writeFile(makeTempDir("info") / "clip.bvh", kTranslatingJointsClip);
    const CliResult result = runCli({"info", "--json", file});
    ASSERT_EQ(result.status, 0) << result.err;
    const nlohmann::json facts = nlohmann::json::parse(result.out).at(0);
    EXPECT_EQ(facts.at("joints"), 6);
    EXPECT_EQ(facts.at("endSites"), 3);
    EXPECT_EQ(facts.at("channels"), 25);
    // The expected height comes from the test's own reference calculation for frame 0, not from
    // the program.
    EXPECT_NEAR(facts.at("figureHeight").get<double>(), ReferencePositions(kTranslatingJointsClip).height(0), 1e-9);
    // A clip without findings still carries the key, with an empty array.
    EXPECT_EQ(facts.at("findings"), nlohmann::json::array());
}

TEST(InfoCommand, TextReportOfAKnownClip) {
    // The root moves 5 units, then 12: a path of 17.
    const std::string file = writeFile(makeTempDir("info") / "clip.bvh",
                                          twoJointClip("", "MOTION\nFrames: 3\nFrame Time: 0.5\n0 0 0 0 0 0 0 0 0\n"
                                                       "3 4 0 0 0 0 0 0 0\n3 4 12 0 0 0 0 0 0\n"));
    const CliResult result = runCli({"info", file});
    EXPECT_EQ(result.status, 0);
    // The derived lines follow from the clip: 3 frames of 0.5 s last 1.5 s, 1 / 0.5 is 2 frames a
    // second, and the offsets 5.21 + 3 give the height 8.21.
    EXPECT_EQ(result.out, file + "\n"
                                 "  joints:        2 (and 1 End Sites)\n"
                                 "  channels:      9\n"
                                 "  frames:        3\n"
                                 "  frame time:    0.5 s (2 frames/s)\n"
                                 "  duration:      1.500 s\n"
                                 "  figure height: 8.21\n"
                                 "  units guess:   unknown\n"
                                 "  root path:     17\n"
                                 "1 file: 1 ok, 0 warned, 0 failed\n");
}

TEST(InfoCommand, UnitsAreGuessedFromTheHeightOfAHumanFigure) {
    // The heights lie inside the three known ranges and in the gaps around them: 0.2 is too small
    // for metres, 10 falls between metres and inches, and 1700 is too tall for centimetres.
    const struct {
        double height;
        const char* units;
    } cases[] = {{0.2, "unknown"}, {1.7, "m"}, {10, "unknown"}, {67, "inches"}, {170, "cm"}, {1700, "unknown"}};
    for (const auto& c : cases) {
        // The figure is a root at the origin with one End Site above it, so its height is exactly
        // that offset.
        const std::string file = writeFile(
            makeTempDir("info") / "clip.bvh",
            "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 3 Xposition Yposition Zposition\n\tEnd Site\n\t{\n"
            "\t\tOFFSET 0 " + std::to_string(c.height) + " 0\n\t}\n}\nMOTION\nFrames: 1\nFrame Time: 0.1\n0 0 0\n");
        const nlohmann::json facts = nlohmann::json::parse(runCli({"info", "--json", file}).out).at(0);
        EXPECT_EQ(facts.at("units"), c.units) << c.height;
    }
}

TEST(InfoCommand, AFailedFileIsReportedInTheJsonAndFailsTheRun) {
    const auto dir = makeTempDir("info");
    const std::string good = writeFile(dir / "good.bvh", twoJointClip());
    const std::string bad = writeFile(dir / "bad.bvh", "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0\n}\n");
    // The header declares one frame while two follow, which is a warning and not a failure.
    const std::string warned = writeFile(dir / "warned.bvh", replaced(twoJointClip(), "Frames: 2", "Frames: 1"));
    const CliResult result = runCli({"info", "--json", bad, good, warned});
    EXPECT_EQ(result.status, 2);
    const nlohmann::json facts = nlohmann::json::parse(result.out);
    // Stops here if an entry is missing, since the checks below index the array. A failed file
    // keeps its place in it.
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_EQ(facts[0].at("error"), "Not enough values in offset string to fill offsets.");
    EXPECT_EQ(facts[0].at("findings"),
              nlohmann::json::parse(R"([{"line": 4, "severity": "error",
                                         "message": "Not enough values in offset string to fill offsets."}])"));
    EXPECT_EQ(facts[1].at("frames"), 2);
    EXPECT_EQ(facts[1].at("findings"), nlohmann::json::array());
    // Reports the frames the file holds, not the one it declares.
    EXPECT_EQ(facts[2].at("frames"), 2);
    EXPECT_EQ(facts[2].at("findings").at(0).at("message"), "Frames: declares 1 frames, the file holds 2");
    // The same findings appear on err with path and line, in argument order; the good file adds
    // nothing.
    EXPECT_EQ(result.err, bad + ":4: error: Not enough values in offset string to fill offsets.\n" + warned +
                              ":17: warning: Frames: declares 1 frames, the file holds 2\n"
                              "3 files: 1 ok, 1 warned, 1 failed\n");
}
}  // namespace
