// The normalize subcommand writes what the editor saves, keeps permissions, never lets names collide.
#include "BVHFiles.h"
#include "CliRun.h"
#include "OutputCapture.h"
#include "Unprivileged.h"
#include "motion/BVHFigure.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {
// What the editor's Save writes for the file.
std::string savedByTheEditor(const std::string& file) {
    // Saved in a folder of its own, so the source and the folders under test stay as they were.
    const std::string saved = (makeTempDir("editor") / "saved.bvh").string();
    OutputCapture quiet;
    BVHFigure figure;
    // Both calls return 0 on success.
    EXPECT_EQ(figure.readFile(file), 0);
    EXPECT_EQ(figure.writeFile(saved), 0);
    return readWholeFile(saved);
}

mode_t permissions(const std::string& path) {
    struct stat s;
    ::stat(path.c_str(), &s);
    // Drops the file type bits and keeps the permission, setuid, setgid and sticky bits.
    return s.st_mode & 07777;
}

TEST(NormalizeCommand, WritesWhatTheEditorSavesIntoTheFolderWithTheSourcesPermissions) {
    const auto dir = makeTempDir("normalize");
    // Keywords in other cases, CRLF line ends, a space-less header and a trailing value.
    const std::string messy = "hierarchy\r\nroot Hips\r\n{\r\n offset 0 0 0\r\n channels 3 xposition yposition "
                              "zposition\r\n end site\r\n {\r\n  offset 0 1.50 0\r\n }\r\n}\r\nmotion\r\n"
                              "frames:1\r\nframe time:0.1\r\n1 2 3 4\r\n";
    const std::string file = writeFile(dir / "messy.bvh", messy);
    ::chmod(file.c_str(), 0640);
    std::vector<std::string> args{"normalize", "--out", (dir / "out").string(), file};
    // Supplies cmu_131_01Path, which is used from here on.
    REQUIRE_SHARED_BVH(cmu_131_01);
    args.push_back(cmu_131_01Path);
    const CliResult result = runCli(args);
    EXPECT_EQ(result.status, 0) << result.out;
    const std::string out = (dir / "out" / "messy.bvh").string();
    const std::string capture = (dir / "out" / "cmu_131_01.bvh").string();
    EXPECT_EQ(result.out, file + ":14: warning: values left over on frame lines: 4 values, the joints take 3\n" + file +
                              " -> " + out + "\n" + cmu_131_01Path + " -> " + capture +
                              "\n2 files: 1 ok, 1 warned, 0 failed\n");
    // Compared byte for byte with the editor's own save, for the untidy file and for a real
    // capture.
    EXPECT_EQ(readWholeFile(out), savedByTheEditor(file));
    EXPECT_EQ(readWholeFile(capture), savedByTheEditor(cmu_131_01Path));
    // With --out the source itself must not change.
    EXPECT_EQ(readWholeFile(file), messy);
    EXPECT_EQ(permissions(out), 0640u);
}

TEST(NormalizeCommand, InPlaceReplacesTheFileKeepingItsPermissions) {
    const std::string file = writeFile(makeTempDir("normalize") / "clip.bvh", twoJointClip());
    ::chmod(file.c_str(), 0600);
    // Worked out before the run, because afterwards the source is gone.
    const std::string expected = savedByTheEditor(file);
    const CliResult result = runCli({"normalize", "--in-place", file});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(readWholeFile(file), expected);
    EXPECT_EQ(permissions(file), 0600u);
}

// Under-declared frames, values five decimals cannot hold, a frame time to ten
// digits and a name with spaces: all come back as they were read.
TEST(NormalizeCommand, InPlaceKeepsEveryFrameAndEveryValue) {
    std::string motion = "MOTION\nFrames: 100\nFrame Time: 0.0166666667\n";
    // Nine numbers a frame: the root's position as f, 0.1234567891234 and 1.5e-10, then six plain
    // ones.
    for (int f = 0; f < 240; ++f) motion += std::to_string(f) + " 0.1234567891234 1.5e-10 1 2 3 4 5 6\n";
    const std::string text = replaced(twoJointClip("", motion), "JOINT Chest", "JOINT Left Up Leg");
    const std::string file = writeFile(makeTempDir("normalize") / "clip.bvh", text);
    // Stays in force to the end of the test. The command writes to runCli's own streams, so
    // result.out is filled all the same.
    OutputCapture quiet;
    BVHFigure original;
    ASSERT_EQ(original.readFile(file), 0);
    const CliResult result = runCli({"normalize", "--in-place", file});
    EXPECT_EQ(result.status, 0);
    // The four characters after the path are ":17:", the line of the Frames: header that declares
    // too few.
    EXPECT_EQ(result.out.substr(0, file.size() + 4), file + ":17:");
    const std::string saved = readWholeFile(file);
    // The header must now count the 240 frames present and keep all ten digits of the frame time.
    EXPECT_NE(saved.find("Frames: 240\nFrame Time: 0.0166666667\n"), std::string::npos);
    EXPECT_NE(saved.find("\tJOINT Left Up Leg\n"), std::string::npos);
    BVHFigure back;
    ASSERT_EQ(back.readFile(file), 0);
    // Has to hold before the loop indexes the positions.
    ASSERT_EQ(back.numFrames, 240);
    EXPECT_EQ(back.frameTime, 0.0166666667);
    for (int f = 0; f < 240; ++f) {
        // Exact comparison on purpose: the written digits must read back as the very same double.
        EXPECT_EQ(back.root->data.positions[f].y, 0.1234567891234);
        EXPECT_EQ(back.root->data.positions[f].z, 1.5e-10);
    }
    EXPECT_EQ(back.root->children[0]->name, "Left Up Leg");
}

// A batch asks nothing: where the folder takes no new file (mode 0555,
// binding on a user), the file cannot be replaced whole, and the run fails
// naming the folder, the file as it was.
TEST(NormalizeCommand, InPlaceInAFolderThatTakesNoNewFileFailsNamingTheFolder) {
    const auto dir = makeTempDir("normalize");
    // The extra blank lines make the file differ from its normalized form, so unchanged text
    // proves that nothing was written.
    const std::string text = twoJointClip() + "\n\n";
    const std::string file = writeFile(dir / "clip.bvh", text);
    // The superuser may write to a folder of any mode, so the body has to run where mode 0555
    // really binds.
    runWherePermissionsBind({dir}, [&] {
        ::chmod(dir.c_str(), 0555);
        // The mode is put back right after the run and before the checks, so a failed check does
        // not leave the folder locked.
        const CliResult result = runCli({"normalize", "--in-place", file});
        ::chmod(dir.c_str(), 0755);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.out.find(file + "': Permission denied (no new file may be made in the folder " + dir.string() +
                                  ")"),
                  std::string::npos)
            << result.out;
    });
    EXPECT_EQ(readWholeFile(file), text);
    // Only the clip is left, so no half-made file stays behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(NormalizeCommand, RefusesToRunWithoutAPlaceToWrite) {
    const std::string text = twoJointClip() + "\n\n";
    const std::string file = writeFile(makeTempDir("normalize") / "clip.bvh", text);
    // One call names no place to write and the other names two; both are refused before the file
    // is touched.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"normalize", file}, {"normalize", "--in-place", "--out", "x", file}}) {
        const CliResult result = runCli(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err, "");
        EXPECT_EQ(readWholeFile(file), text);
    }
}

// However the second mention spells the file, it is written once and the
// mention is told as a warning, not as a failure.
TEST(NormalizeCommand, AFileNamedTwiceIsWrittenOnceAndTheRepeatIsWarnedAbout) {
    const auto dir = makeTempDir("normalize");
    const std::string file = writeFile(dir / "clip.bvh", twoJointClip() + "\n\n");
    // A path keeps the "." as written, so the two names differ as text but lead to one file.
    const std::string again = (dir / "." / "clip.bvh").string();
    const std::string expected = savedByTheEditor(file);
    const CliResult result = runCli({"normalize", "--in-place", file, again});
    EXPECT_EQ(result.status, 0);
    // The warning quotes the second spelling, as the user gave it. Counts are per argument: two
    // files, one ok and one warned.
    EXPECT_EQ(result.out, file + " -> " + file + "\n" + again +
                              ": warning: named more than once: done once\n2 files: 1 ok, 1 warned, 0 failed\n");
    EXPECT_EQ(readWholeFile(file), expected);
    // Replacing in place leaves no helper file in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST(NormalizeCommand, TwoFilesOfOneNameDoNotOverwriteEachOther) {
    const auto dir = makeTempDir("normalize");
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const std::string first = writeFile(dir / "a" / "clip.bvh", twoJointClip());
    const std::string second = writeFile(dir / "b" / "clip.bvh", twoJointClip());
    // A file that cannot be read stands between the two, to show that its failure neither stops
    // the batch nor upsets the order.
    const std::string broken = writeFile(dir / "broken.bvh", "HIERARCHY\n");
    const std::string out = (dir / "out").string();
    const CliResult result = runCli({"normalize", "--out", out, first, broken, second});
    EXPECT_EQ(result.status, 2);
    const std::string target = (fs::path(out) / "clip.bvh").string();
    // The first file to claim the target keeps it. The second fails with both paths named, which
    // together with the broken file makes two failures.
    EXPECT_EQ(result.out, first + " -> " + target + "\n" + broken +
                              ":1: error: No HIERARCHY with a ROOT joint found.\n" + second + ": error: its output " +
                              target + " would replace that of " + first + "\n3 files: 1 ok, 0 warned, 2 failed\n");
    // A file that fails to read leaves no output.
    EXPECT_FALSE(fs::exists(fs::path(out) / "broken.bvh"));
}
}  // namespace
