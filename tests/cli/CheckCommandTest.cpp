// The check subcommand's problems at their lines, exit status of the worst, and clean shared captures.
#include "CliRun.h"
#include "TranslatingJoints.h"

#include <gtest/gtest.h>

using namespace kestrune;

namespace {
struct CheckCase {
    const char* name;
    std::string text;
    int status;
    std::string report;  // the lines before the summary, "F" standing for the file
};

// Replaces each "F" that stands before a colon and keeps the colon. The search starts from the
// beginning every time, so file must not contain "F:" or end in "F", or the loop would not finish.
std::string withFile(std::string text, const std::string& file) {
    for (std::size_t at; (at = text.find("F:")) != std::string::npos;) text.replace(at, 1, file);
    return text;
}

// Adds a joint whose three channels lengthen a frame line from nine values to twelve. It stands
// above kCases because such objects in one source file are initialised in order and kCases reads
// this string.
const std::string kSecondChest = "\tJOINT Chest\n\t{\n\t\tOFFSET 0 1 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
                                 "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 1 0\n\t\t}\n\t}\n";

const CheckCase kCases[] = {
    {"Clean", twoJointClip(), 0, ""},
    {"JointsThatTranslateBelowTheRoot", kTranslatingJointsClip, 0, ""},
    {"FewerFramesThanDeclared",
     twoJointClip("", "MOTION\nFrames: 3\nFrame Time: 0.0333333\n1 2 3 10 20 30 4 5 6\n7 8 9 40 50 60 1 2 3\n"), 1,
     "F:17: warning: Frames: declares 3 frames, the file holds 2\n"},
    {"ValuesLeftOver",
     twoJointClip("", "MOTION\nFrames: 2\nFrame Time: 0.0333333\n1 2 3 10 20 30 4 5 6 7\n7 8 9 40 50 60 1 2 3 4\n"), 1,
     "F:19: warning: values left over on frame lines: 10 values, the joints take 9 (on 2 lines)\n"},
    {"NonFiniteValues",
     twoJointClip("", "MOTION\nFrames: 2\nFrame Time: 0.0333333\n1 2 3 10 20 30 4 5 6\n7 8 nan 40 inf 60 1 2 3\n"), 1,
     "F:20: warning: 2 values that are not finite numbers, read as 0\n"},
    {"ZeroFrameTime",
     twoJointClip("", "MOTION\nFrames: 1\nFrame Time: 0\n1 2 3 10 20 30 4 5 6\n"), 1,
     "F:18: warning: the frame time is 0\n"},
    {"NegativeFrameTime",
     twoJointClip("", "MOTION\nFrames: 1\nFrame Time: -0.5\n1 2 3 10 20 30 4 5 6\n"), 1,
     "F:18: warning: the frame time is not a positive number\n"},
    {"NoFrames", twoJointClip("", "MOTION\nFrames: 0\nFrame Time: 0.1\n"), 1, "F:17: warning: the clip has no frames\n"},
    {"DuplicateJointName",
     twoJointClip(kSecondChest, "MOTION\nFrames: 1\nFrame Time: 0.1\n1 2 3 10 20 30 4 5 6 1 2 3\n"), 1,
     "F:15: warning: joint name 'Chest' is used again (first at line 6)\n"},
    {"ChildlessJoint",
     twoJointClip("\tJOINT Tail\n\t{\n\t\tOFFSET 0 -1 0\n\t}\n", "MOTION\nFrames: 1\nFrame Time: 0.1\n1 2 3 10 20 30 4 5 6\n"),
     1, "F:15: warning: joint 'Tail' has no child joint\n"},
    {"RootWithoutTranslation",
     "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 3 Zrotation Xrotation Yrotation\n\tEnd Site\n\t{\n"
     "\t\tOFFSET 0 1 0\n\t}\n}\nMOTION\nFrames: 1\nFrame Time: 0.1\n1 2 3\n",
     1, "F:2: warning: the root has no translation channels\n"},
    {"TooFewValues",
     twoJointClip("", "MOTION\nFrames: 2\nFrame Time: 0.0333333\n1 2 3 10 20 30 4 5 6\n7 8 9 40 50 60 1 2\n1 2 3 10 20 30 4 5 6\n"), 2,
     "F:20: error: Not enough data in string vector to fill data.\n"},
    {"ShortOffset", "HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0\n}\n", 2,
     "F:4: error: Not enough values in offset string to fill offsets.\n"},
    {"UnknownKeyword", "HIERARCHY\nROOT Hips\n{\n\tOFSET 0 0 0\n}\n", 2,
     "F:4: error: Unknown Key Word.  Line Dump = OFSET000\n"},
    {"NotBvh", "just some text\n", 2, "F:1: error: No HIERARCHY with a ROOT joint found.\n"},
};

class CheckCommand : public testing::TestWithParam<CheckCase> {};

TEST_P(CheckCommand, ReportsEachProblemAtItsLineWithTheExitStatusOfTheWorst) {
    const CheckCase& c = GetParam();
    const std::string file = writeFile(makeTempDir("check") / "clip.bvh", c.text);
    const CliResult result = runCli({"check", file});
    EXPECT_EQ(result.status, c.status);
    // One clip goes in, so exactly one of the three counts is 1, picked by the status.
    const std::string outcome = c.status == 0 ? "1 ok, 0 warned, 0 failed" : c.status == 1 ? "0 ok, 1 warned, 0 failed"
                                                                                        : "0 ok, 0 warned, 1 failed";
    // The whole output is compared, so an extra or missing report line fails too.
    EXPECT_EQ(result.out, withFile(c.report, file) + "1 file: " + outcome + "\n");
    // Problems belong to the normal output, errors included, and leave the error stream empty.
    EXPECT_EQ(result.err, "");
}

// GoogleTest needs these names to be unique and free of spaces and punctuation, which binds the
// name field of kCases.
INSTANTIATE_TEST_SUITE_P(Fixtures, CheckCommand, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CheckCase>& instance) { return std::string(instance.param.name); });

TEST(CheckCommandBatch, OneFailureNeverStopsTheOthersAndTheStatusIsTheWorst) {
    const auto dir = makeTempDir("check");
    const std::string clean = writeFile(dir / "clean.bvh", twoJointClip());
    const std::string warned = writeFile(dir / "warned.bvh", twoJointClip("", "MOTION\nFrames: 0\nFrame Time: 0.1\n"));
    const std::string missing = (dir / "missing.bvh").string();
    // The missing file comes first, so the test would show if its failure ended the run. Reports
    // keep the order of the arguments, and 2 is the largest of the statuses 2, 1 and 0.
    const CliResult result = runCli({"check", missing, warned, clean});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, missing + ": error: Can't open file: " + missing + " (No such file or directory)\n" + warned +
                              ":17: warning: the clip has no frames\n3 files: 1 ok, 1 warned, 1 failed\n");
}

TEST(CheckCommandBatch, SharedCapturesAreClean) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    std::vector<std::string> args{"check"};
    for (const char* name : {"cmu_131_01", "cmu_131_02", "cmu_scaled_131_01", "figure8_walk"})
        args.push_back(sharedBvh(std::string(name) + ".bvh"));
    // All four files go through one run, so a single warning in any of them would add a line and
    // raise the status.
    const CliResult result = runCli(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "4 files: 4 ok, 0 warned, 0 failed\n");
}
}  // namespace
