// The convert subcommand's outputs, warnings and failures, the help text, and order across threads.
#include "BVHFiles.h"
#include "CliRun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {
// Runs the convert subcommand and the general options through runCli, then checks the exit status,
// the two captured streams and the files left on disk. Clips come from twoJointClip and go to
// temporary folders, so each test knows the exact paths the reports must name. Reports about files
// are expected on out, argument errors on err. The last helpers count this process's threads while
// a batch runs, which works because runCli does its work inside the test's own process.
bool isGlb(const std::string& path) { return readWholeFile(path).substr(0, 4) == "glTF"; }

// Without --out the result goes beside its source under the same stem. With --out it goes into
// that folder, which is made along with its missing parents, here made and then here.
TEST(ConvertCommand, WritesGlbBesideEachFileOrIntoTheFolder) {
    const auto dir = makeTempDir("convert");
    const std::string file = writeFile(dir / "walk.bvh", twoJointClip());
    EXPECT_EQ(runCli({"convert", "--to", "glb", file}).status, 0);
    EXPECT_TRUE(isGlb((dir / "walk.glb").string()));

    const std::string out = (dir / "made" / "here").string();
    // A given --scale also silences the line about units, so the whole text is one arrow line and
    // the summary.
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
    // Keeps only the first line with its newline, so later lines may change freely. Without a
    // newline, npos + 1 wraps to 0, the text is empty and the check fails.
    EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1),
              file + ":18: warning: the frame time is not a positive number: frames written 1/30 s apart\n");
}

TEST(ConvertCommand, AnOutputThatCannotBeWrittenFailsItsFileAndNoOther) {
    const auto dir = makeTempDir("convert");
    const std::string blocked = writeFile(dir / "blocked.bvh", twoJointClip());
    const std::string fine = writeFile(dir / "fine.bvh", twoJointClip());
    // A folder under the output's own name makes the write fail whatever the permissions of the
    // user running the test.
    fs::create_directory(dir / "blocked.glb");
    const CliResult result = runCli({"convert", "--to", "glb", blocked, fine});
    // One failed file sets the status to 2 even though the other was written.
    EXPECT_EQ(result.status, 2);
    const std::string target = (dir / "blocked.glb").string();
    // Files report in the order given, so the failure comes first and the good file's lines follow
    // it. The units line appears because this run gives no --scale and the small figure fits no
    // known unit.
    EXPECT_EQ(result.out, blocked + ": error: cannot write " + target + ": Error, can't open file name '" + target +
                              "': it is a folder\n" + fine + " -> " + (dir / "fine.glb").string() +
                              "\n  units unknown: lengths written in file units (give --scale to set them)"
                              "\n2 files: 1 ok, 0 warned, 1 failed\n");
    EXPECT_TRUE(fs::is_directory(target));
}

// Each argument list holds one mistake: no --to, an unknown format, four bad scales, an --out that
// is a plain file, zero jobs, no input, an unknown subcommand and no arguments.
TEST(ConvertCommand, ArgumentErrorsStopBeforeAnyFileIsTouched) {
    const auto dir = makeTempDir("convert");
    const std::string file = writeFile(dir / "clip.bvh", twoJointClip());
    const std::string notAFolder = writeFile(dir / "plain", "");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"convert", file}, {"convert", "--to", "fbx", file},
          {"convert", "--to", "glb", "--scale", "0", file}, {"convert", "--to", "glb", "--scale", "nan", file},
          {"convert", "--to", "glb", "--scale", "inf", file}, {"convert", "--to", "glb", "--scale", "-1", file},
          {"convert", "--to", "glb", "--out", notAFolder, file},
          {"convert", "--to", "glb", "-j", "0", file}, {"convert", "--to", "glb"}, {"frobnicate", file}, {}}) {
        const CliResult result = runCli(args);
        EXPECT_EQ(result.status, 2) << testing::PrintToString(args);
        // Nothing has been worked on yet, so out stays empty without even a summary, and the
        // complaint goes to err.
        EXPECT_EQ(result.out, "") << testing::PrintToString(args);
        EXPECT_NE(result.err, "") << testing::PrintToString(args);
    }
    // A convert that went on without --out would have left this file beside its source.
    EXPECT_FALSE(fs::exists(dir / "clip.glb"));
}

// The two offsets stack to 90 + 80 = 170 units, which is guessed as centimetres and gives the
// scale 0.01.
TEST(ConvertCommand, WritesMetresFromTheUnitsGuessUnlessGivenAScale) {
    const auto dir = makeTempDir("convert");
    // Lengths of a figure some 170 units tall: centimetres.
    const std::string tall =
        replaced(replaced(twoJointClip(), "OFFSET 0 5.21 0", "OFFSET 0 90 0"), "OFFSET 0 3 0", "OFFSET 0 80 0");
    const std::string file = writeFile(dir / "tall.bvh", tall);
    const std::string glb = (dir / "tall.glb").string();
    const CliResult guessed = runCli({"convert", "--to", "glb", file});
    EXPECT_EQ(guessed.out, file + " -> " + glb + "\n  scale 0.01, from the units guess (cm)\n1 file: 1 ok, 0 warned, 0 failed\n");
    // Read now, because the next runs overwrite the same file.
    const std::string fromGuess = readWholeFile(glb);
    EXPECT_EQ(runCli({"convert", "--to", "glb", "--scale", "0.01", file}).status, 0);
    // Giving the guessed scale by hand must yield the same bytes. The run with scale 1 then shows
    // that the scale does reach the file, so the equality means something.
    EXPECT_EQ(readWholeFile(glb), fromGuess);
    EXPECT_EQ(runCli({"convert", "--to", "glb", "--scale", "1", file}).status, 0);
    EXPECT_NE(readWholeFile(glb), fromGuess);
}

// Pins the full wording of err. The third case puts -j before the subcommand and still gets a
// message naming the long form, --jobs. The test never writes x.bvh, so the arguments have to be
// refused before any file is opened.
TEST(CommandLine, ArgumentErrorsReadAsSentences) {
    struct Case {
        std::vector<std::string> args;
        const char* err;
    };
    for (const Case& c : {Case{{"frobnicate", "x.bvh"},
                               "kestrune-cli: unknown subcommand frobnicate (info, check, normalize, convert or trim; see "
                               "--help)\n"},
                          Case{{"convert", "--to", "glb", "--scale", "nan", "x.bvh"},
                               "--scale: must be a finite number above 0, not nan.\nRun with --help for more information.\n"},
                          Case{{"-j", "0", "check", "x.bvh"},
                               "--jobs: must be a whole number above 0, not 0.\nRun with --help for more information.\n"}}) {
        const CliResult result = runCli(c.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST(CommandLine, VersionIsPrinted) {
    const CliResult result = runCli({"--version"});
    EXPECT_EQ(result.status, 0);
    // The program's name and a blank make 13 characters; what follows, the version, is left open.
    EXPECT_EQ(result.out.substr(0, 13), "kestrune-cli ");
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
        // Every third clip holds no frames and earns a warning: i = 0, 3, ... 21, which is 8 of
        // the 24.
        const std::string motion = i % 3 == 0 ? "MOTION\nFrames: 0\nFrame Time: 0.1\n" : "MOTION\nFrames: 1\nFrame Time: 0.1\n1 2 3 4 5 6 7 8 9\n";
        files.push_back(writeFile(dir / ("clip" + std::to_string(i) + ".bvh"), twoJointClip("", motion)));
    }
    std::vector<std::string> one{"check", "-j", "1"};
    std::vector<std::string> many{"check", "-j", "8"};
    one.insert(one.end(), files.begin(), files.end());
    many.insert(many.end(), files.begin(), files.end());
    const CliResult a = runCli(one);
    const CliResult b = runCli(many);
    // For check, warnings without a failure give status 1.
    EXPECT_EQ(a.status, 1);
    // With eight jobs files may finish in any order, so equal text means the reports are put back
    // into argument order.
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.out.find(files[0]), 0u);
    // Clips 3 and 21 both warn, so both are named in the output.
    EXPECT_LT(a.out.find(files[3]), a.out.find(files[21]));
    EXPECT_NE(a.out.find("24 files: 16 ok, 8 warned, 0 failed"), std::string::npos);
}
// The threads of this process, from the kernel's own list.
std::size_t threadCount() {
    // The kernel keeps one entry per thread in this folder, so counting entries counts threads.
    // This needs Linux's /proc.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()));
}

// The most threads the batch added to this process while it ran, sampled without pause.
std::size_t mostWorkers(const std::vector<std::string>& args) {
    // Both values are shared between the sampler and the calling thread, hence atomic.
    std::atomic<bool> done{false};
    std::atomic<std::size_t> most{0};
    std::thread sampler([&] {
        while (!done) most = std::max<std::size_t>(most, threadCount());
    });
    while (most == 0) std::this_thread::yield();
    // Taken once the sampler has made its first count, so the sampler itself is part of the
    // baseline. With the test's thread and the sampler, before is 2; a peak of 5 then means 3
    // workers.
    const std::size_t before = threadCount();
    runCli(args);
    // Set only after the run has returned. The join that follows makes sure no sample is still
    // being stored when most is read.
    done = true;
    sampler.join();
    return most - before;
}

TEST(CommandLine, JobsSetsHowManyFilesAreWorkedOnAtOnce) {
    const auto dir = makeTempDir("jobs");
    std::string frames;
    // Long clips keep the workers busy long enough for the sampler to meet them.
    for (int f = 0; f < 4000; ++f) frames += "1 2 3 4 5 6 7 8 9\n";
    const std::string motion = "MOTION\nFrames: 4000\nFrame Time: 0.01\n" + frames;
    std::vector<std::string> files;
    for (int i = 0; i < 16; ++i) files.push_back(writeFile(dir / ("clip" + std::to_string(i) + ".bvh"), twoJointClip("", motion)));
    for (const unsigned jobs : {1u, 3u}) {
        std::vector<std::string> args{"check", "-j", std::to_string(jobs)};
        args.insert(args.end(), files.begin(), files.end());
        // Only an upper bound is checked: a sampler can miss a short-lived thread, but it cannot
        // count one that is not there.
        EXPECT_LE(mostWorkers(args), jobs) << "-j " << jobs;
    }
}
}  // namespace
