// The writer's exact layout, lossless round trips, failures that leave the target, and the baked root.
#include "BVHFiles.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cmath>
#include <sstream>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {
// The clip's hierarchy is already in the writer's layout.
const std::string kWrittenTwoFrameClip =
    kTwoFrameClip.substr(0, kTwoFrameClip.find("MOTION")) +
    "MOTION\n"
    "Frames: 2\n"
    "Frame Time: 0.0333333\n"
    " 1.00000 2.00000 3.00000 10.00000 20.00000 30.00000 4.00000 5.00000 6.00000\n"
    " 7.00000 8.00000 9.00000 40.00000 50.00000 60.00000 1.00000 2.00000 3.00000\n";

const char* kWhere = "BVHFigure::writeFile(string sFileName)";

std::string basicReport(const std::string& message) {
    return std::string("***** Error occured in: ") + kWhere + "  *******\n>> " + message + " <<\n";
}

// Reads the text into the figure and shows the reader's output if that fails. ASSERT needs a
// function returning void, and it leaves only this helper, not the test that called it.
void load(BVHFigure& f, const std::string& text) {
    const ReadResult r = readText(f, text);
    ASSERT_EQ(r.code, 0) << r.output;
}

// Saves while the output is captured, so that a report can be compared. The text is fetched while
// the capture is still alive; without an output pointer it is dropped and only the code counts.
int save(BVHFigure& f, const std::string& path, std::string* output = nullptr) {
    OutputCapture capture;
    const int code = f.writeFile(path);
    const std::string text = capture.text();
    if (output) *output = text;
    return code;
}

// Sorted because a directory iterator gives the names in no set order. Comparing the whole list
// also reveals any extra file that a save leaves beside its target.
std::vector<std::string> folderEntries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST(BVHWriter, WritesTheLayoutByteForByte) {
    BVHFigure f;
    load(f, kTwoFrameClip);
    const std::string path = (makeTempDir("bvh") / "out.bvh").string();
    std::string output;
    ASSERT_EQ(save(f, path, &output), 0);
    EXPECT_EQ(output, "");
    EXPECT_EQ(readWholeFile(path), kWrittenTwoFrameClip);
    EXPECT_EQ(f.fileName.find("out.bvh"), std::string::npos);
}

TEST(BVHWriter, SavingWithoutArgumentReplacesTheFileRead) {
    BVHFigure f;
    const ReadResult r = readText(f, kTwoFrameClip);
    ASSERT_EQ(r.code, 0);
    ASSERT_EQ(quietly([&] { return f.writeFile(); }), 0);
    EXPECT_EQ(readWholeFile(r.path), kWrittenTwoFrameClip);
}

// Works on one joint's data without a file. Five decimals would turn -0.000001 into -0.00000 and
// 12.3456789 into 12.34568, so those two keep their own digits, while 123456.789 and -12.5 lose
// nothing and are padded. The schema's lower-case yrotation comes back as Yrotation.
TEST(BVHWriter, NumbersAndChannelLines) {
    DataContainer data;
    ASSERT_EQ(data.setSchema({"CHANNELS", "4", "Zposition", "yrotation", "Xposition", "Zrotation"}), 0);
    data.allocate(1);
    int index = 0;
    ASSERT_EQ(data.setData(StrVec{"-0.000001", "12.3456789", "123456.789", "-12.5"}, index), 0);
    std::ostringstream out;
    data.format.writeChannels(out);
    EXPECT_EQ(data.writeFrame(out, 0), 0);
    // Just one frame is allocated, so 1 and -1 lie outside and give 15. The comparison below shows
    // that neither adds anything to the stream.
    EXPECT_EQ(data.writeFrame(out, 1), 15);
    EXPECT_EQ(data.writeFrame(out, -1), 15);
    // Five decimals where they keep the value; otherwise the shortest text that does.
    EXPECT_EQ(out.str(), "CHANNELS 4 Zposition Yrotation Xposition Zrotation\n -0.000001 12.3456789 123456.78900 -12.50000");
}

// Offsets are written in the shortest text that reads back as the same
// number, so that a plain load and save changes none of them.
TEST(BVHWriter, OffsetsReadBackAsTheSameNumbers) {
    BVHFigure f;
    load(f, replaced(kTwoFrameClip, "OFFSET 0 5.21 0", "OFFSET -17.473572 0.30000000000000004 1e-7"));
    const std::string path = (makeTempDir("bvh") / "out.bvh").string();
    ASSERT_EQ(save(f, path), 0);
    const std::string written = readWholeFile(path);
    EXPECT_NE(written.find("\tOFFSET 0 0 0\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t\tOFFSET -17.473572 0.30000000000000004 1e-07\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\t\t\tOFFSET 0 3 0\n"), std::string::npos) << written;
    BVHFigure back;
    load(back, written);
    const Vector3& offset = back.root->children[0]->offset;
    EXPECT_EQ(offset.x, -17.473572);
    // Compared for equality, not nearness: 0.1 + 0.2 is the double that 0.30000000000000004 names,
    // while the shorter text 0.3 would read back as its neighbour.
    EXPECT_EQ(offset.y, 0.1 + 0.2);
    EXPECT_EQ(offset.z, 1e-7);
}

// A figure without a tree gives 19 with or without a path. The named target already exists and
// must keep its text, so the refusal has to come before the file is changed.
TEST(BVHWriter, NothingLoadedWritesNothing) {
    BVHFigure f;
    const std::string path = writeTempFile("keep me");
    std::string output;
    EXPECT_EQ(save(f, path, &output), 19);
    EXPECT_EQ(output, "No File read in to write out.\n");
    EXPECT_EQ(quietly([&] { return f.writeFile(); }), 19);
    EXPECT_EQ(readWholeFile(path), "keep me");
}

// Figures the reader accepts must come back from the writer complete.
struct LosslessCase {
    const char* name;
    std::string text;
    // Looked for in the written file itself. Comparing the two figures cannot show what the first
    // reading already dropped; this text can.
    std::string mustContain;
};

class BVHWriterLossless : public ::testing::TestWithParam<LosslessCase> {};

// Saves the figure, reads the file into a second one and compares the text both trees produce,
// first the hierarchy, then frame by frame. The second reading must also be free of **, which
// starts warnings and error reports alike, so the writer cannot rely on a lenient reader.
TEST_P(BVHWriterLossless, WrittenFileReadsBackTheSame) {
    BVHFigure f;
    load(f, GetParam().text);
    const std::string path = (makeTempDir("bvh") / "out.bvh").string();
    ASSERT_EQ(save(f, path), 0);
    const std::string written = readWholeFile(path);
    EXPECT_NE(written.find(GetParam().mustContain), std::string::npos) << written;
    EXPECT_EQ(written.find("CHANNELS 0"), std::string::npos);
    BVHFigure back;
    const ReadResult r = readText(back, written);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("**"), std::string::npos) << r.output;
    EXPECT_EQ(back.numFrames, f.numFrames);
    std::ostringstream a, b;
    f.root->writeNode(a, 0, true);
    back.root->writeNode(b, 0, true);
    EXPECT_EQ(a.str(), b.str());
    for (int i = 0; i < f.numFrames; ++i) {
        std::ostringstream x, y;
        EXPECT_EQ(f.root->writeFrame(x, i), 0);
        EXPECT_EQ(back.root->writeFrame(y, i), 0);
        EXPECT_EQ(x.str(), y.str());
    }
}

// The root has three channels and Slider one, none of them a rotation, so a motion line holds four
// numbers: 1 2 3 for the root and 4 for Slider.
const std::string kTranslationOnly =
    "HIERARCHY\nROOT Root\n{\n\tOFFSET 0 0 0\n\tCHANNELS 3 Xposition Yposition Zposition\n"
    "\tJOINT Slider\n\t{\n\t\tOFFSET 0 1 0\n\t\tCHANNELS 1 Yposition\n"
    "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 1 0\n\t\t}\n\t}\n}\n"
    "MOTION\nFrames: 2\nFrame Time: 0.1\n1 2 3 4\n5 6 7 8\n";

// In JointWithoutChannels the motion lines still carry nine numbers although the tree is left with
// six channels. In the last case Chest must keep its CHANNELS line even without a child, or nine
// numbers per frame would no longer fit the hierarchy. The lambda turns each case's name into the
// test's name, so names must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Figures, BVHWriterLossless,
    ::testing::Values(
        LosslessCase{"RootWithoutRotations", kTranslationOnly, "Frames: 2\n"},
        LosslessCase{"JointWithTranslationsOnly", kTranslationOnly, " 1.00000 2.00000 3.00000 4.00000\n"},
        LosslessCase{"JointWithoutChannels",
                     replaced(kTwoFrameClip, "\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n", ""),
                     "\t\tOFFSET 0 5.21 0\n\t\tEnd Site\n"},
        LosslessCase{"JointWithoutChildKeepsItsChannels",
                     replaced(kTwoFrameClip, "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 3 0\n\t\t}\n", ""),
                     "\tJOINT Chest\n\t{\n\t\tOFFSET 0 5.21 0\n\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n\t}\n}\n"
                     "MOTION\nFrames: 2\nFrame Time: 0.0333333\n"
                     " 1.00000 2.00000 3.00000 10.00000 20.00000 30.00000 4.00000 5.00000 6.00000\n"}),
    [](const ::testing::TestParamInfo<LosslessCase>& instance) { return std::string(instance.param.name); });

// Chest loses its rotation for frame 1 while the figure still counts two frames, so the failure
// shows up only after frame 0. Streaming straight into the target would have ruined it by then; it
// must still read old, with no half-written file beside it.
TEST(BVHWriter, AFrameMissingFromAJointFailsWithoutTouchingTheTarget) {
    BVHFigure f;
    load(f, kTwoFrameClip);
    f.root->children[0]->data.rotations.pop_back();
    const std::string path = writeTempFile("old");
    EXPECT_EQ(save(f, path), 15);
    EXPECT_EQ(readWholeFile(path), "old");
    EXPECT_EQ(folderEntries(fs::path(path).parent_path()), std::vector<std::string>{"clip.bvh"});
}

TEST(BVHWriter, UnopenableTargetsFailWithTheOpenReport) {
    BVHFigure f;
    load(f, kTwoFrameClip);
    const fs::path folder = makeTempDir("bvh");
    const std::pair<std::string, std::string> cases[] = {
        {(folder / "missing" / "out.bvh").string(), "No such file or directory"}, {folder.string(), "it is a folder"}};
    for (const auto& [path, reason] : cases) {
        std::string output;
        EXPECT_EQ(save(f, path, &output), 18);
        EXPECT_EQ(output, basicReport("Error, can't open file name '" + path + "': " + reason));
    }
    EXPECT_TRUE(fs::is_empty(folder));
    if (geteuid() != 0) {  // the superuser may write anything
        const std::string readOnly = writeFile(folder / "locked.bvh", "old");
        fs::permissions(readOnly, fs::perms::owner_read);
        // The folder stays writable, and a rename over the file would need no more than that, so
        // the 18 has to come from the file's own permission bits.
        EXPECT_EQ(save(f, readOnly), 18);
        EXPECT_EQ(readWholeFile(readOnly), "old");
    }
}

TEST(BVHWriter, ReplacedFileKeepsItsPermissionBits) {
    BVHFigure f;
    load(f, kTwoFrameClip);
    const fs::path folder = makeTempDir("bvh");
    const std::string path = writeFile(folder / "out.bvh", "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(save(f, path), 0);
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(readWholeFile(path), kWrittenTwoFrameClip);

    // A fixed mask makes the expected mode independent of who runs the test: a new file gets 0666
    // without the bits of 022, which is 0644.
    const mode_t mask = umask(022);
    const std::string fresh = (folder / "new.bvh").string();
    ASSERT_EQ(save(f, fresh), 0);
    umask(mask);
    ASSERT_EQ(stat(fresh.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"new.bvh", "out.bvh"}));
}

// A save through a link must reach the file behind it. If the link itself were replaced,
// real/clip.bvh would keep its old text and link.bvh would become a plain file.
TEST(BVHWriter, SymbolicLinkKeepsPointingAtTheReplacedFile) {
    BVHFigure f;
    load(f, kTwoFrameClip);
    const fs::path folder = makeTempDir("bvh");
    fs::create_directories(folder / "real");
    writeFile(folder / "real" / "clip.bvh", "old");
    fs::create_symlink(fs::path("real") / "clip.bvh", folder / "link.bvh");
    ASSERT_EQ(save(f, (folder / "link.bvh").string()), 0);
    EXPECT_TRUE(fs::is_symlink(folder / "link.bvh"));
    EXPECT_EQ(readWholeFile((folder / "real" / "clip.bvh").string()), kWrittenTwoFrameClip);
    EXPECT_EQ(folderEntries(folder / "real"), std::vector<std::string>{"clip.bvh"});
}

// A file size limit makes the writes fail part-way, as a full disk does.
TEST(BVHWriter, WriteErrorIsReportedAndLeavesTargetAndFigureAsTheyWere) {
    const fs::path folder = makeTempDir("bvh");
    const std::string target = writeFile(folder / "out.bvh", "old");
    // Frames 0 and 1 are in the clip, so the loop adds 2 to 2999. At about 76 bytes a line the
    // motion comes to some 228,000 bytes, far past the limit of 4096.
    std::string clip = replaced(kTwoFrameClip, "Frames: 2", "Frames: 3000");
    for (int i = 2; i < 3000; ++i) clip += "1 2 3 10 20 30 4 5 6\n";
    BVHFigure f;
    load(f, clip);
    f.yawTrack[0].y = 30.0;
    f.placementTrack[0] = Vector3(100, 0, 0);
    const fs::path reportFile = makeTempDir("bvh") / "report.txt";

    // The limit is set in a child process, since an ordinary process cannot raise its hard limit
    // again and later tests would run under it. The child's findings travel back as an exit code
    // and a report file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal would kill the child at the first write past the limit. Ignored,
        // it lets the write fail with EFBIG, whose text is "File too large".
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string output;
        const int code = save(f, target, &output);
        // The temporary stream is flushed and closed at the end of this statement; _exit would not
        // do that. The report has a folder of its own, so the listing of the target's folder stays
        // exact.
        std::ofstream(reportFile) << output;
        const bool unchanged = f.root->data.positions[0].equals(Vector3(1, 2, 3)) &&
                               f.root->data.rotations[0].equals(Vector3(20, 30, 10));
        // The writer's code is passed on only if the root's frame 0 is as it was read: 1 2 3 10 20
        // 30 gives position (1, 2, 3) and, with Z first, rotation (20, 30, 10). _exit skips the
        // exit handlers and the buffers copied from the parent.
        _exit(unchanged ? code : 99);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 18);
    EXPECT_EQ(readWholeFile(target), "old");
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"out.bvh"});
    const std::string report = readWholeFile(reportFile.string());
    // rfind at position 0 asks whether the output starts with the report, so text after it is
    // allowed.
    EXPECT_EQ(report.rfind(basicReport("Error, can't write file name '" + target + "': File too large"), 0), 0u)
        << report;
}

// Read and written without edits, every shared capture comes back the same.
TEST(BVHWriter, SharedCapturesRoundTripToFiveDecimals) {
    REQUIRE_SHARED_BVH(cmu_131_01);
    for (const char* name : {"cmu_131_01.bvh", "cmu_131_02.bvh", "cmu_scaled_131_01.bvh", "figure8_walk.bvh"}) {
        SCOPED_TRACE(name);
        BVHFigure f, original, back;
        const std::string path = (makeTempDir("bvh") / name).string();
        OutputCapture capture;
        // The path must be written before back reads it. A braced list guarantees evaluation from
        // left to right, which function arguments would not.
        const int codes[] = {f.readFile(sharedBvh(name)), original.readFile(sharedBvh(name)), f.writeFile(path),
                             back.readFile(path)};
        const std::string output = capture.text();
        for (int code : codes) ASSERT_EQ(code, 0) << output;
        EXPECT_EQ(output.find("**"), std::string::npos) << output;
        ASSERT_EQ(back.numFrames, original.numFrames);
        EXPECT_EQ(back.frameTime, original.frameTime);
        // Two stacks walk both trees in step. Children are pushed in the same order and their
        // counts are checked first, so the two tops stand for the same place in either tree.
        std::vector<const BVHNode*> a{original.root.get()}, b{back.root.get()};
        while (!a.empty()) {
            const BVHNode& x = *a.back();
            const BVHNode& y = *b.back();
            a.pop_back();
            b.pop_back();
            ASSERT_EQ(x.children.size(), y.children.size());
            if (x.isLeaf()) {
                EXPECT_TRUE(y.isLeaf());
            } else {
                EXPECT_EQ(x.name, y.name);
                std::ostringstream sx, sy;
                x.data.format.writeChannels(sx);
                y.data.format.writeChannels(sy);
                EXPECT_EQ(sx.str(), sy.str());
            }
            // The tolerance grows with the offset: up to 1 it is 5e-6, at 20 it is 1e-4.
            EXPECT_NEAR(x.offset.x, y.offset.x, 5e-6 * std::max(1.0, std::fabs(x.offset.x)));
            EXPECT_NEAR(x.offset.y, y.offset.y, 5e-6 * std::max(1.0, std::fabs(x.offset.y)));
            EXPECT_NEAR(x.offset.z, y.offset.z, 5e-6 * std::max(1.0, std::fabs(x.offset.z)));
            for (int kind = 0; kind < 2; ++kind) {
                const auto& sx = kind ? x.data.rotations : x.data.positions;
                const auto& sy = kind ? y.data.rotations : y.data.positions;
                ASSERT_EQ(sx.size(), sy.size());
                for (std::size_t i = 0; i < sx.size(); ++i) {
                    // Rounding to five decimals moves a value by at most 5e-6; the little on top
                    // leaves room for floating-point error.
                    ASSERT_NEAR(sx[i].x, sy[i].x, 5.000001e-6);
                    ASSERT_NEAR(sx[i].y, sy[i].y, 5.000001e-6);
                    ASSERT_NEAR(sx[i].z, sy[i].z, 5.000001e-6);
                }
            }
            for (std::size_t i = 0; i < x.children.size(); ++i) {
                a.push_back(x.children[i].get());
                b.push_back(y.children[i].get());
            }
        }
    }
}

// A root without rotation channels cannot carry the turn: the rest is saved.
TEST(BVHWriter, TurnTheRootCannotHoldIsSavedWithAWarning) {
    BVHFigure f;
    load(f, kTranslationOnly);
    // Only frame 1 is turned, yet the warning speaks for the whole file and must appear exactly
    // once.
    f.yawTrack[1].setY(90.0);
    const std::string path = (makeTempDir("bvh") / "out.bvh").string();
    std::string output;
    ASSERT_EQ(save(f, path, &output), 0);
    EXPECT_EQ(output, "** Warning, the root's rotation channels cannot hold its turn: it is saved unturned.\n");
    EXPECT_NE(readWholeFile(path).find("Frames: 2\n"), std::string::npos);
}

// The tracks hold a turn for frame 0 and an offset for frame 1, but both switches are off, so the
// motion must come out as it was read. The comparison starts at Frame Time because the changed
// root OFFSET makes the hierarchies differ.
TEST(BVHWriter, TurnAndOffsetsCountOnlyWhileTheyAreDrawn) {
    BVHFigure f;
    load(f, replaced(kTwoFrameClip, "\tOFFSET 0 0 0\n\tCHANNELS 6", "\tOFFSET 1 0 0\n\tCHANNELS 6"));
    f.yawTrack[0].setY(90.0);
    f.offsetTrack[1] = Vector3(1, 1, 1);
    f.setAdjustRotation(false);
    f.setAdjustOffsets(false);
    const std::string path = (makeTempDir("bvh") / "out.bvh").string();
    ASSERT_EQ(save(f, path), 0);
    EXPECT_EQ(readWholeFile(path).substr(readWholeFile(path).find("Frame Time")),
              kWrittenTwoFrameClip.substr(kWrittenTwoFrameClip.find("Frame Time")));

    // Drawn turned by 90 about the placed root, the OFFSET (1, 0, 0) ends at
    // (0, 0, -1): the root's translation moves by (-1, 0, -1).
    f.setAdjustRotation(true);
    // Only the Y angle is left, so the turn simply adds to it: 30 + 90 = 120. With X or Z angles
    // as well, the expected values could not be found by adding.
    f.root->data.rotations[0] = Vector3(0, 30, 0);
    ASSERT_EQ(save(f, path), 0);
    // In channel order the line reads 0 2 2 0 0 120 4 5 6.
    BVHFigure back;
    load(back, readWholeFile(path));
    const std::pair<Vector3, Vector3> savedAndExpected[] = {
        {back.root->data.positions[0], Vector3(0, 2, 2)},
        {back.root->data.rotations[0], Vector3(0, 120, 0)},
        {back.root->children[0]->data.rotations[0], Vector3(5, 6, 4)}};
    for (const auto& [saved, expected] : savedAndExpected)
        EXPECT_NEAR(saved.minus(expected).length(), 0, 1e-9) << readWholeFile(path);
}
