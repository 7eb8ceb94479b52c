// The trim subcommand keeps the asked frames as normalize writes them, and refuses ranges outside the clip.
#include "CliRun.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace kestrune;

namespace {
// Frame f holds root x = f; ten frames at 0.1 s.
std::string tenFrames() {
    std::ostringstream motion;
    motion << "MOTION\nFrames: 10\nFrame Time: 0.1\n";
    // The first number equals the frame's index, so a kept line tells which frame it came from.
    for (int f = 0; f < 10; ++f) motion << f << " 2 3 10 20 30 4 5 6\n";
    return twoJointClip("", motion.str());
}
}  // namespace

// Frames F through T of what normalize writes, with Frames: their count.
TEST(TrimCommand, KeepsTheFramesOfANormalizedFileByNumberOrTime) {
    const auto dir = makeTempDir("trim");
    const std::string file = writeFile(dir / "clip.bvh", tenFrames());
    ::chmod(file.c_str(), 0640);
    // The normalized whole is the reference for every row below, so the test stops if it cannot be
    // made.
    ASSERT_EQ(runCli({"normalize", "--out", (dir / "whole").string(), file}).status, 0);
    const std::vector<std::string> whole = textLines(readWholeFile((dir / "whole" / "clip.bvh").string()));
    // Everything before the last ten lines is header, as each frame takes one line.
    const std::size_t header = whole.size() - 10;
    // Bounds are frame numbers or times, and the two can be mixed. At 0.1 s a frame, 0.2s is frame
    // 2 and 0.7s is frame 7; both ends are kept.
    const struct {
        const char *from, *to;
        int first, last;
    } rows[] = {{"0", "9", 0, 9}, {"3", "5", 3, 5}, {"4", "4", 4, 4}, {"0.2s", "0.7s", 2, 7}, {"1", "0.9s", 1, 9}};
    for (const auto& row : rows) {
        // Each row gets its own folder, so no result can be taken for an earlier one.
        const std::string out = (dir / (std::string("out") + row.from + "-" + row.to)).string();
        const CliResult result = runCli({"trim", "--from", row.from, "--to", row.to, "--out", out, file});
        EXPECT_EQ(result.status, 0) << result.out << result.err;
        const std::vector<std::string> trimmed = textLines(readWholeFile(out + "/clip.bvh"));
        std::vector<std::string> expected(whole.begin(), whole.begin() + header);
        // The header ends with Frames: and then Frame Time:, so the count is the second line from
        // its end. For 3 to 5 it becomes 5 - 3 + 1 = 3.
        expected[header - 2] = "Frames: " + std::to_string(row.last - row.first + 1);
        // The end iterator is exclusive, hence the + 1 that takes in the last frame.
        expected.insert(expected.end(), whole.begin() + header + row.first, whole.begin() + header + row.last + 1);
        EXPECT_EQ(trimmed, expected) << row.from << " " << row.to;
        struct stat s;
        ::stat((out + "/clip.bvh").c_str(), &s);
        // The copy carries the mode 0640 set on the source above.
        EXPECT_EQ(s.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(readWholeFile(file), tenFrames());
}

TEST(TrimCommand, InPlaceReplacesTheFile) {
    const std::string file = writeFile(makeTempDir("trim") / "clip.bvh", tenFrames());
    const CliResult result = runCli({"trim", "--from", "8", "--to", "9", "--in-place", file});
    EXPECT_EQ(result.status, 0) << result.out;
    const std::vector<std::string> trimmed = textLines(readWholeFile(file));
    ASSERT_GE(trimmed.size(), 4u);
    // Two frames and the Frame Time: line follow the count, which puts it fourth from the end.
    EXPECT_EQ(trimmed[trimmed.size() - 4], "Frames: 2");
    // Frame 9 is the last one kept, and values are written with five decimals after a blank.
    EXPECT_EQ(trimmed.back().substr(0, 9), " 9.00000 ");
}

TEST(TrimCommand, RefusesRangesOutsideTheClipAndLeavesNoFile) {
    const auto dir = makeTempDir("trim");
    const std::string file = writeFile(dir / "clip.bvh", tenFrames());
    // Frames run from 0 to 9, so 10 is the first number outside, and 2s would be frame 20. The
    // last row has both ends inside the clip but in the wrong order.
    const struct {
        const char *from, *to, *message;
    } rows[] = {
        {"0", "10", "--to 10 is past the clip's last frame, 9"},
        {"2s", "3", "--from 2s is past the clip's last frame, 9"},
        {"5", "3", "--to 3 (frame 3) comes before --from 5 (frame 5)"},
    };
    for (const auto& row : rows) {
        const std::string out = (dir / "out").string();
        const CliResult result = runCli({"trim", "--from", row.from, "--to", row.to, "--out", out, file});
        EXPECT_EQ(result.status, 2);
        // These ranges can only be judged against the clip, so the error is reported for the file
        // on out. The usage errors further down go to err and leave out empty.
        EXPECT_EQ(result.out, file + ": error: " + row.message + "\n1 file: 0 ok, 0 warned, 1 failed\n");
        EXPECT_FALSE(std::filesystem::exists(out + "/clip.bvh"));
    }
    // Usage errors, before any file is read.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"trim", "--from", "0", "--to", "1", file},
          {"trim", "--from", "-1", "--to", "3", "--in-place", file},
          {"trim", "--from", "a", "--to", "3", "--in-place", file},
          {"trim", "--from", "0", "--in-place", file}}) {
        const CliResult result = runCli(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err, "");
    }
    // None of the refused runs may have changed the source, including those given --in-place.
    EXPECT_EQ(readWholeFile(file), tenFrames());
}
