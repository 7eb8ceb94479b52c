#include "CliRun.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
bool isGlb(const std::string& path) { return readWholeFile(path).substr(0, 4) == "glTF"; }

TEST(ConvertCommand, WritesGlbBesideEachFileOrIntoTheFolder) {
    const auto dir = makeTempDir("convert");
    const std::string file = writeFile(dir / "walk.bvh", twoJointClip());
    EXPECT_EQ(runCli({"convert", "--to", "glb", file}).status, 0);
    EXPECT_TRUE(isGlb((dir / "walk.glb").string()));

    const std::string out = (dir / "made" / "here").string();
    const CliResult result = runCli({"convert", "--to", "glb", "--scale", "0.01", "--out", out, "-j", "2", file});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, file + " -> " + (fs::path(out) / "walk.glb").string() + "\n1 file: 1 ok, 0 warned, 0 failed\n");
    EXPECT_TRUE(isGlb((fs::path(out) / "walk.glb").string()));
}

TEST(ConvertCommand, WarnsWhereTheFileCannotTimeTheAnimation) {
    const std::string file = writeFile(makeTempDir("convert") / "clip.bvh",
                                          twoJointClip("", "MOTION\nFrames: 2\nFrame Time: 0\n1 2 3 10 20 30 4 5 6\n"
                                                       "7 8 9 40 50 60 1 2 3\n"));
    const CliResult result = runCli({"convert", "--to", "glb", file});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1),
              file + ":18: warning: the frame time is not a positive number: frames written 1/30 s apart\n");
}

TEST(ConvertCommand, AnOutputThatCannotBeWrittenFailsItsFileAndNoOther) {
    const auto dir = makeTempDir("convert");
    const std::string blocked = writeFile(dir / "blocked.bvh", twoJointClip());
    const std::string fine = writeFile(dir / "fine.bvh", twoJointClip());
    fs::create_directory(dir / "blocked.glb");
    const CliResult result = runCli({"convert", "--to", "glb", blocked, fine});
    EXPECT_EQ(result.status, 2);
    const std::string target = (dir / "blocked.glb").string();
    EXPECT_EQ(result.out, blocked + ": error: cannot write " + target + ": Error, can't open file name '" + target +
                              "'\n" + fine + " -> " + (dir / "fine.glb").string() +
                              "\n2 files: 1 ok, 0 warned, 1 failed\n");
    EXPECT_TRUE(fs::is_directory(target));
}

TEST(ConvertCommand, ArgumentErrorsStopBeforeAnyFileIsTouched) {
    const auto dir = makeTempDir("convert");
    const std::string file = writeFile(dir / "clip.bvh", twoJointClip());
    const std::string notAFolder = writeFile(dir / "plain", "");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"convert", file}, {"convert", "--to", "fbx", file},
          {"convert", "--to", "glb", "--scale", "0", file}, {"convert", "--to", "glb", "--out", notAFolder, file},
          {"convert", "--to", "glb", "-j", "0", file}, {"convert", "--to", "glb"}, {"frobnicate", file}, {}}) {
        const CliResult result = runCli(args);
        EXPECT_EQ(result.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(result.out, "") << testing::PrintToString(args);
        EXPECT_NE(result.err, "") << testing::PrintToString(args);
    }
    EXPECT_FALSE(fs::exists(dir / "clip.glb"));
}

TEST(CommandLine, HelpListsTheSubcommands) {
    const CliResult result = runCli({"--help"});
    EXPECT_EQ(result.status, 0);
    for (const char* word : {"info", "check", "normalize", "convert", "--jobs", "Exit status"})
        EXPECT_NE(result.out.find(word), std::string::npos) << word;
}

TEST(CommandLine, OneThreadOrManyTheOutputIsTheSameAndInTheGivenOrder) {
    const auto dir = makeTempDir("batch");
    std::vector<std::string> files;
    for (int i = 0; i < 24; ++i) {
        const std::string motion = i % 3 == 0 ? "MOTION\nFrames: 0\nFrame Time: 0.1\n" : "MOTION\nFrames: 1\nFrame Time: 0.1\n1 2 3 4 5 6 7 8 9\n";
        files.push_back(writeFile(dir / ("clip" + std::to_string(i) + ".bvh"), twoJointClip("", motion)));
    }
    std::vector<std::string> one{"check", "-j", "1"};
    std::vector<std::string> many{"check", "-j", "8"};
    one.insert(one.end(), files.begin(), files.end());
    many.insert(many.end(), files.begin(), files.end());
    const CliResult a = runCli(one);
    const CliResult b = runCli(many);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.out.find(files[0]), 0u);
    EXPECT_LT(a.out.find(files[3]), a.out.find(files[21]));
    EXPECT_NE(a.out.find("24 files: 16 ok, 8 warned, 0 failed"), std::string::npos);
}
}  // namespace
