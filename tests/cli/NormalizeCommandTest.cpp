#include "CliRun.h"
#include "OutputCapture.h"
#include "bvh/BVHFigure.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
// What the editor's Save writes for the file.
std::string savedByTheEditor(const std::string& file) {
    const std::string saved = (makeTempDir("editor") / "saved.bvh").string();
    OutputCapture quiet;
    BVHFigure figure;
    EXPECT_EQ(figure.readFile(file), 0);
    EXPECT_EQ(figure.writeFile(saved), 0);
    return readWholeFile(saved);
}

mode_t permissions(const std::string& path) {
    struct stat s;
    ::stat(path.c_str(), &s);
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
    REQUIRE_SHARED_BVH(cmu_131_01);
    args.push_back(cmu_131_01Path);
    const CliResult result = runCli(args);
    EXPECT_EQ(result.status, 0) << result.out;
    const std::string out = (dir / "out" / "messy.bvh").string();
    const std::string capture = (dir / "out" / "cmu_131_01.bvh").string();
    EXPECT_EQ(result.out, file + ":14: warning: values left over on frame lines: 4 values, the joints take 3\n" + file +
                              " -> " + out + "\n" + cmu_131_01Path + " -> " + capture +
                              "\n2 files: 1 ok, 1 warned, 0 failed\n");
    EXPECT_EQ(readWholeFile(out), savedByTheEditor(file));
    EXPECT_EQ(readWholeFile(capture), savedByTheEditor(cmu_131_01Path));
    EXPECT_EQ(readWholeFile(file), messy);
    EXPECT_EQ(permissions(out), 0640u);
}

TEST(NormalizeCommand, InPlaceReplacesTheFileKeepingItsPermissions) {
    const std::string file = writeFile(makeTempDir("normalize") / "clip.bvh", twoJointClip());
    ::chmod(file.c_str(), 0600);
    const std::string expected = savedByTheEditor(file);
    const CliResult result = runCli({"normalize", "--in-place", file});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(readWholeFile(file), expected);
    EXPECT_EQ(permissions(file), 0600u);
}

TEST(NormalizeCommand, RefusesToRunWithoutAPlaceToWrite) {
    const std::string text = twoJointClip() + "\n\n";
    const std::string file = writeFile(makeTempDir("normalize") / "clip.bvh", text);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"normalize", file}, {"normalize", "--in-place", "--out", "x", file}}) {
        const CliResult result = runCli(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err, "");
        EXPECT_EQ(readWholeFile(file), text);
    }
}

TEST(NormalizeCommand, TwoFilesOfOneNameDoNotOverwriteEachOther) {
    const auto dir = makeTempDir("normalize");
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const std::string first = writeFile(dir / "a" / "clip.bvh", twoJointClip());
    const std::string second = writeFile(dir / "b" / "clip.bvh", twoJointClip());
    const std::string broken = writeFile(dir / "broken.bvh", "HIERARCHY\n");
    const std::string out = (dir / "out").string();
    const CliResult result = runCli({"normalize", "--out", out, first, broken, second});
    EXPECT_EQ(result.status, 2);
    const std::string target = (fs::path(out) / "clip.bvh").string();
    EXPECT_EQ(result.out, first + " -> " + target + "\n" + broken +
                              ":1: error: No HIERARCHY with a ROOT joint found.\n" + second + ": error: its output " +
                              target + " would replace that of " + first + "\n3 files: 1 ok, 0 warned, 2 failed\n");
    EXPECT_FALSE(fs::exists(fs::path(out) / "broken.bvh"));
}
}  // namespace
