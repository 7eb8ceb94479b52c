// The reader's dialects, warnings, refusals of malformed or hostile input, and their reports.
#include "BVHFiles.h"
#include "bvh/BVHReader.h"
#include "base/ErrorReport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

using namespace kestrune;

namespace {
std::string lowerCased(const std::string& text) {
    std::string lower = text;
    // tolower takes an int that must be EOF or fit an unsigned char, so a byte above 127 needs the
    // cast where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string withCrLf(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// A failing ASSERT returns from this helper only, and the calling test goes on. The ASSERT lines
// guard the indexing and dereferencing that follow them.
void expectTwoFrameClip(const BVHFigure& f) {
    ASSERT_TRUE(f.root);
    EXPECT_EQ(f.root->name, "Hips");
    ASSERT_EQ(f.root->children.size(), 1u);
    const BVHNode& chest = *f.root->children[0];
    EXPECT_EQ(chest.name, "Chest");
    EXPECT_TRUE(chest.offset.equals(Vector3(0, 5.21, 0)));
    ASSERT_EQ(chest.children.size(), 1u);
    // An End Site is kept as a child node without a name, so its offset is not lost.
    EXPECT_EQ(chest.children[0]->name, "");
    EXPECT_TRUE(chest.children[0]->offset.equals(Vector3(0, 3, 0)));
    EXPECT_EQ(f.numFrames, 2);
    ASSERT_EQ(f.root->data.positions.size(), 2u);
    ASSERT_EQ(f.root->data.rotations.size(), 2u);
    EXPECT_TRUE(f.root->data.positions[1].equals(Vector3(7, 8, 9)));
    EXPECT_TRUE(f.root->data.rotations[1].equals(Vector3(50, 60, 40)));
    ASSERT_EQ(chest.data.rotations.size(), 2u);
    EXPECT_TRUE(chest.data.rotations[0].equals(Vector3(5, 6, 4)));
    EXPECT_TRUE(chest.data.positions.empty());
}

void expectEmpty(const BVHFigure& f) {
    EXPECT_FALSE(f.root);
    EXPECT_EQ(f.numFrames, 0);
    EXPECT_EQ(f.frameTime, 0.0);
    EXPECT_EQ(f.fileName, "");
}
}  // namespace

TEST(BVHReader, ReadsTheClipAndPrintsItsProgress) {
    BVHFigure f;
    const ReadResult r = readText(f, kTwoFrameClip);
    ASSERT_EQ(r.code, 0);
    expectTwoFrameClip(f);
    EXPECT_EQ(f.frameTime, 0.0333333);
    EXPECT_EQ(f.fileName, r.path);
    EXPECT_EQ(r.output, "\nBeginning to read in BVH file: " + r.path +
                            "\nFile read in Succesful!\n======= BVH File Info ========\n FileName:         " +
                            r.path + "\n Number of Frames: 2\n FrameRate:        0.0333333\n"
                                     "==============================\n");
    // The placement track takes the root's positions, (1, 2, 3) and (7, 8, 9); the other three
    // tracks get one entry for each frame.
    ASSERT_EQ(f.placementTrack.size(), 2u);
    EXPECT_TRUE(f.placementTrack[0].equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(f.placementTrack[1].equals(Vector3(7, 8, 9)));
    EXPECT_EQ(f.offsetTrack.size(), 2u);
    EXPECT_EQ(f.headingTrack.size(), 2u);
    EXPECT_EQ(f.yawTrack.size(), 2u);
}

struct DialectCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    std::string text;
    double frameTime;
};

class BVHReaderDialect : public ::testing::TestWithParam<DialectCase> {};

TEST_P(BVHReaderDialect, ReadsTheSameClip) {
    BVHFigure f;
    const ReadResult r = readText(f, GetParam().text);
    ASSERT_EQ(r.code, 0) << r.output;
    expectTwoFrameClip(f);
    EXPECT_DOUBLE_EQ(f.frameTime, GetParam().frameTime);
    EXPECT_EQ(r.output.find("**"), std::string::npos) << r.output;
}

// Each text must give the same tree and samples. In the lower case one the joint names get their
// capitals back, since names are compared as written. The text before the hierarchy holds a line
// with ROOT in braces, which must not open a joint before HIERARCHY is met. Frame Rate: 0.02 is
// stored as 0.02, the same way as a frame time. The last two drop the final line end and put a
// UTF-8 byte order mark in front.
INSTANTIATE_TEST_SUITE_P(
    Spellings, BVHReaderDialect,
    ::testing::Values(
        DialectCase{"AsWritten", kTwoFrameClip, 0.0333333},
        DialectCase{"LowerCaseKeywordsAndChannels",
                    replaced(replaced(lowerCased(kTwoFrameClip), "root hips", "ROOT Hips"), "joint chest",
                             "jOiNt Chest"),
                    0.0333333},
        DialectCase{"CrLfLineEnds", withCrLf(kTwoFrameClip), 0.0333333},
        DialectCase{"BlankAndWhiteSpaceLines",
                    replaced(replaced(replaced(kTwoFrameClip, "{\n", "{\n\n \t \n"), "Frame Time: 0.0333333\n",
                                      "\nFrame Time: 0.0333333\n\n"),
                             "1 2 3 10 20 30 4 5 6\n", "1 2 3 10 20 30 4 5 6\n \n\n"),
                    0.0333333},
        DialectCase{"TextBeforeTheHierarchy", "made by hand\n{ ROOT }\n" + kTwoFrameClip, 0.0333333},
        DialectCase{"FramesWithoutSpace", replaced(kTwoFrameClip, "Frames: 2", "Frames:2"), 0.0333333},
        DialectCase{"FramesWithoutColon", replaced(kTwoFrameClip, "Frames: 2", "Frames 2"), 0.0333333},
        DialectCase{"FrameTimeWithoutSpace", replaced(kTwoFrameClip, "Frame Time: 0.0333333", "Frame Time:0.0333333"),
                    0.0333333},
        DialectCase{"FrameRateLine", replaced(kTwoFrameClip, "Frame Time: 0.0333333", "Frame Rate: 0.02"), 0.02},
        DialectCase{"NoLeadingZero", replaced(kTwoFrameClip, "Frame Time: 0.0333333", "Frame Time: .0083333"),
                    0.0083333},
        DialectCase{"RepeatedMotionLine", replaced(kTwoFrameClip, "MOTION\n", "MOTION\nMOTION\n"), 0.0333333},
        DialectCase{"TrailingSpacesAndTabs",
                    replaced(replaced(kTwoFrameClip, "Yrotation\n", "Yrotation \t\n"), "4 5 6\n", "4 5 6  \n"),
                    0.0333333},
        DialectCase{"NoFinalLineEnd", kTwoFrameClip.substr(0, kTwoFrameClip.size() - 1), 0.0333333},
        DialectCase{"ByteOrderMark", "\xEF\xBB\xBF" + kTwoFrameClip, 0.0333333}),
    [](const ::testing::TestParamInfo<DialectCase>& instance) { return std::string(instance.param.name); });

TEST(BVHReader, FewerFramesThanDeclaredWarnAndShrinkTheCount) {
    BVHFigure f;
    const ReadResult r = readText(f, replaced(kTwoFrameClip, "Frames: 2", "Frames: 3"));
    ASSERT_EQ(r.code, 0);
    // The count follows the two lines found, not the 3 declared, so that loops up to numFrames
    // stay within the samples.
    EXPECT_EQ(f.numFrames, 2);
    EXPECT_EQ(f.placementTrack.size(), 2u);
    EXPECT_NE(r.output.find("** Warning, the number of indicated frames does not match number of data readin.\n"
                            "** - Number of Frames (Indicated) = 3,\t Number of Actual Frames = 2\n"),
              std::string::npos);
}

TEST(BVHReader, SurplusFrameLinesAreAllRead) {
    BVHFigure f;
    const ReadResult r = readText(f, replaced(kTwoFrameClip, "Frames: 2", "Frames: 1") + "5 0 0 0 0 0 0 0 0\n");
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(f.numFrames, 3);
    ASSERT_EQ(f.root->data.positions.size(), 3u);
    EXPECT_EQ(f.root->data.positions[2].x, 5.0);
    EXPECT_EQ(f.yawTrack.size(), 3u);
    EXPECT_NE(r.output.find("(Indicated) = 1,\t Number of Actual Frames = 3\n"), std::string::npos);
}

TEST(BVHReader, LeftOverValuesWarnAndTheReadGoesOn) {
    BVHFigure f;
    const ReadResult r = readText(f, replaced(kTwoFrameClip, "4 5 6\n", "4 5 6 99\n"));
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(f.numFrames, 2);
    // LastTokenIndex counts the values taken, here 6 for Hips and 3 for Chest; with 99 at the end
    // the line has 10 tokens.
    EXPECT_NE(r.output.find("** Warning, not all the data was used.\n** - LastTokenIndex = 9,\t NumberTokens = 10\n"),
              std::string::npos);
}

// Some exporters write no End Site below a last joint: its values are read
// all the same, and the joints after it keep theirs.
TEST(BVHReader, AJointWithChannelsAndNoChildTakesItsValues) {
    const std::string text = replaced(
        replaced(kTwoFrameClip, "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0 3 0\n\t\t}\n\t}\n",
                 "\t}\n\tJOINT Leg\n\t{\n\t\tOFFSET 1 0 0\n\t\tCHANNELS 1 Xrotation\n\t}\n"),
        "4 5 6\n", "4 5 6 7\n");
    BVHFigure f;
    // The line end in the search text matters: it keeps the match off the first frame line, which
    // starts with 1 2 3 too.
    const ReadResult r = readText(f, replaced(text, "1 2 3\n", "1 2 3 8\n"));
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("**"), std::string::npos) << r.output;
    ASSERT_EQ(f.root->children.size(), 2u);
    const BVHNode& chest = *f.root->children[0];
    const BVHNode& leg = *f.root->children[1];
    EXPECT_TRUE(chest.children.empty());
    ASSERT_EQ(chest.data.rotations.size(), 2u);
    EXPECT_TRUE(chest.data.rotations[0].equals(Vector3(5, 6, 4)));
    EXPECT_TRUE(chest.data.rotations[1].equals(Vector3(2, 3, 1)));
    ASSERT_EQ(leg.data.rotations.size(), 2u);
    EXPECT_TRUE(leg.data.rotations[0].equals(Vector3(7, 0, 0)));
    EXPECT_TRUE(leg.data.rotations[1].equals(Vector3(8, 0, 0)));
}

TEST(BVHReader, FileWithoutMotionIsReadAsAHierarchy) {
    BVHFigure f;
    // Everything from MOTION on is cut away. A closed hierarchy alone is a successful read with no
    // frames, while a file that ends inside the hierarchy fails with code 20.
    const std::string text = kTwoFrameClip.substr(0, kTwoFrameClip.find("MOTION"));
    ASSERT_EQ(readText(f, text).code, 0);
    ASSERT_TRUE(f.root);
    EXPECT_EQ(f.root->name, "Hips");
    EXPECT_EQ(f.numFrames, 0);
}

struct FailureCase {
    const char* name;
    std::string text;
    // Also the index into ErrorMessages for the text of the line report.
    int code;
    // Counted from 1 over all lines of the text, blank ones included.
    int line;
    std::string detail;  // the report printed before the line report
};

class BVHReaderFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(BVHReaderFailure, ReportsTheLineAndLeavesTheFigureEmpty) {
    const FailureCase& c = GetParam();
    BVHFigure f;
    // The clip goes in first so that the figure holds joints and frames; expectEmpty would
    // otherwise pass on a figure that the failed read had never touched.
    ASSERT_EQ(readText(f, kTwoFrameClip).code, 0);
    const ReadResult r = readText(f, c.text);
    EXPECT_EQ(r.code, c.code);
    const std::string expected = c.detail + lineReport(r.path, c.line, ErrorMessages[c.code]);
    const std::string begin = "\nBeginning to read in BVH file: " + r.path + "\n";
    // Exact equality also proves that nothing else is printed, such as the file info of a
    // successful read.
    EXPECT_EQ(r.output, begin + expected);
    expectEmpty(f);
}

const char* const kReader = "BVHFigure::readFile()";
const char* const kNul = "The file holds NUL bytes: it is no BVH text.";
const std::string kCutOff = basicReport(kReader, "The file ends inside the hierarchy, before its closing braces.");
// Goes ahead of the left-over warning for a short frame line: of 8 values Hips takes 6 and Chest
// finds 2 where it needs 3, so the index stays at 6.
const std::string kSetData = basicReport("DataContainer::setData()", "Not enough data in string vector to fill data.");

INSTANTIATE_TEST_SUITE_P(
    Codes, BVHReaderFailure,
    ::testing::Values(
        FailureCase{"MotionInsideABlock", replaced(kTwoFrameClip, "}\nMOTION", "MOTION"), 12, 15,
                    basicReport("BVHFigure::readFile()", "Unknown Key Word.  Line Dump = MOTION")},
        FailureCase{"SecondRoot", replaced(kTwoFrameClip, "}\nMOTION", "}\nROOT Other\nMOTION"), 10, 16, ""},
        FailureCase{"JointAfterTheRoot", replaced(kTwoFrameClip, "}\nMOTION", "}\nJOINT Other\nMOTION"), 10, 16, ""},
        FailureCase{"ExtraClosingBrace", replaced(kTwoFrameClip, "}\nMOTION", "}\n}\nMOTION"), 20, 16, ""},
        FailureCase{"BraceGluedToTheName", replaced(kTwoFrameClip, "ROOT Hips\n{\n", "ROOT Hips {\n"), 12, 15,
                    basicReport("BVHFigure::readFile()", "Unknown Key Word.  Line Dump = MOTION")},
        FailureCase{"ShortOffset", replaced(kTwoFrameClip, "OFFSET 0 5.21 0", "OFFSET 0 5.21"), 11, 8,
                    basicReport("DataContainer::setData()", "Not enough values in offset string to fill offsets.")},
        FailureCase{"ChannelCount", replaced(kTwoFrameClip, "CHANNELS 3", "CHANNELS 7"), 7, 9,
                    basicReport("DataContainer::setSchema()", "Then number of channels should between 1-6.7")},
        FailureCase{"TooFewChannelNames", replaced(kTwoFrameClip, "CHANNELS 3 Zrotation", "CHANNELS 3"), 8, 9,
                    basicReport("DataContainer::setSchema()", "Not enough channels to read in. (Size of StrVec too small).")},
        FailureCase{"UnknownChannel", replaced(kTwoFrameClip, "3 Zrotation", "3 Xscale"), 3, 9,
                    basicReport("DataFormat::SetChannel() - Known datatype:", "XSCALE")},
        FailureCase{"BareChannels", replaced(kTwoFrameClip, "CHANNELS 3 Zrotation Xrotation Yrotation", "CHANNELS"), 5,
                    9, basicReport("DataContainer::setSchema()", "String Vector Less Than 2")},
        FailureCase{"UnknownKeyword", replaced(kTwoFrameClip, "\tJOINT Chest", "\tBONE Chest"), 12, 6,
                    basicReport("BVHFigure::readFile()", "Unknown Key Word.  Line Dump = BONEChest")},
        FailureCase{"BareFrames", replaced(kTwoFrameClip, "Frames: 2", "Frames:"), 13, 17,
                    basicReport("BVHFigure::readFile()",
                                "Not enough string token for reading frame times. Line Dump = FRAMES")},
        FailureCase{"BareFrameTime", replaced(kTwoFrameClip, "Frame Time: 0.0333333", "Frame Time:"), 13, 18,
                    basicReport("BVHFigure::readFile()",
                                "Not enough string token for reading frame times. Line Dump = FRAMETime")},
        FailureCase{"NegativeFrameCount", replaced(kTwoFrameClip, "Frames: 2", "Frames: -5"), 13, 17,
                    basicReport("BVHFigure::readFile()", "The number of frames is negative.  Line Dump = FRAMES-5")},
        FailureCase{"UnknownHeaderLine", replaced(kTwoFrameClip, "Frames: 2", "Frames: 2\nSpeed 3"), 12, 18,
                    basicReport("BVHFigure::readFile()", "Unknown Key Word.  Line Dump = SPEED3")},
        FailureCase{"TooFewValues", replaced(kTwoFrameClip, "1 2 3 10 20 30 4 5 6", "1 2 3 10 20 30 4 5"), 9, 19,
                    kSetData + "** Warning, not all the data was used.\n** - LastTokenIndex = 6,\t NumberTokens = 8\n"},
        FailureCase{"BlankLinesCount",
                    replaced(kTwoFrameClip, "7 8 9 40 50 60 1 2 3", "\n\r\n \n7 8 9") + "0 0 0 0 0 0 0 0 0\n", 9, 23,
                    basicReport("DataContainer::setData()", "Not enough data in string vector to fill data.") +
                        "** Warning, not all the data was used.\n** - LastTokenIndex = 0,\t NumberTokens = 3\n"},
        // Input that holds no motion at all, or only part of a hierarchy.
        FailureCase{"EmptyFile", "", 21, 1, ""},
        FailureCase{"TextWithoutHierarchy", "a note\nROOT Hips\n{\n}\n", 21, 4, ""},
        FailureCase{"HierarchyWithoutRoot", "HIERARCHY\n{\n}\nMOTION\nFrames: 1\nFrame Time: 1\n0\n", 21, 4, ""},
        FailureCase{"CutOffInsideAJoint", kTwoFrameClip.substr(0, kTwoFrameClip.find("\t\tEnd Site")), 20, 9, kCutOff},
        FailureCase{"RootWithoutBraces", "HIERARCHY\nROOT Hips\nOFFSET 0 0 0\n", 20, 3, kCutOff},
        FailureCase{"NulBytes", std::string(4096, '\0'), 20, 1, basicReport(kReader, kNul)},
        FailureCase{"NulInAFrameLine", replaced(kTwoFrameClip, "7 8 9", std::string("7 8\0 9", 6)), 20, 20,
                    basicReport(kReader, kNul)},
        FailureCase{"NoLineEndFor9MB", "HIERARCHY\n" + std::string(9 << 20, ' '), 20, 2,
                    basicReport(kReader, "A line is longer than 8388608 bytes.")},
        FailureCase{"LongHierarchyLine", replaced(kTwoFrameClip, "ROOT Hips", "ROOT " + std::string(70000, 'H')), 20,
                    2, basicReport(kReader, "A hierarchy or header line is longer than 65536 bytes.")}),
    [](const ::testing::TestParamInfo<FailureCase>& instance) { return std::string(instance.param.name); });

TEST(BVHReader, MissingFileEmptiesTheFigureWithOneReport) {
    BVHFigure f;
    ASSERT_EQ(readText(f, kTwoFrameClip).code, 0);
    const std::string missing = (makeTempDir("bvh") / "missing.bvh").string();
    OutputCapture capture;
    const int code = f.readFile(missing);
    const std::string output = capture.text();
    EXPECT_EQ(code, 4);
    // No line says that reading begins and none gives a line number, since no line was ever read.
    EXPECT_EQ(output, basicReport("BVHFigure::readFile()", "Can't open file: " + missing) +
                          " Reason: No such file or directory\n");
    expectEmpty(f);
}

// Nothing that is not a regular file is opened, so nothing can block the
// read (a FIFO without a writer would wait in open for ever); the report
// says why.
TEST(BVHReader, WhatIsNoRegularFileIsRefusedWithTheReason) {
    const std::filesystem::path dir = makeTempDir("bvh");
    const std::string fifo = (dir / "pipe.bvh").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string unreadable = writeFile(dir / "unreadable.bvh", kTwoFrameClip);
    // Takes every permission away, the owner's too, so that opening it fails for an ordinary user.
    chmod(unreadable.c_str(), 0);
    // An empty reason marks a case to skip. The superuser could open the unreadable file, so it
    // gets an empty reason then.
    const struct {
        std::string path, reason;
    } cases[] = {{dir.string(), "Is a directory"},
                 {fifo, "Not a regular file"},
                 {"/dev/zero", "Not a regular file"},
                 {unreadable, geteuid() == 0 ? "" : "Permission denied"}};
    for (const auto& c : cases) {
        if (c.reason.empty()) continue;  // the superuser reads any file
        BVHFigure f;
        ASSERT_EQ(readText(f, kTwoFrameClip).code, 0);
        OutputCapture capture;
        const int code = f.readFile(c.path);
        const std::string output = capture.text();
        EXPECT_EQ(code, 4) << c.path;
        EXPECT_EQ(output, basicReport("BVHFigure::readFile()", "Can't open file: " + c.path) + " Reason: " +
                              c.reason + "\n");
        expectEmpty(f);
    }
}

// A gigabyte of NUL bytes (a sparse file) and megabytes without a line end
// are refused at their first line, after reading at most a few megabytes.
TEST(BVHReader, HugeInputWithoutLinesIsRefusedAtOnce) {
    const std::filesystem::path dir = makeTempDir("bvh");
    const std::string sparse = (dir / "sparse.bvh").string();
    const std::string spaces = writeFile(dir / "spaces.bvh", std::string(64 << 20, ' '));
    // Growing the file with resize_file adds zero bytes without writing them, so the gigabyte
    // takes hardly any disk space where sparse files are supported.
    std::filesystem::resize_file(writeFile(sparse, ""), std::uintmax_t{1} << 30);
    for (const std::string& path : {sparse, spaces}) {
        BVHFigure f;
        OutputCapture capture;
        // Both stop with 20, one for its NUL bytes and the other for the length of its line.
        EXPECT_EQ(f.readFile(path), 20) << path;
        EXPECT_NE(capture.text().find("[File Line Number = 1]"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

// Values that are no finite number read as 0, with one warning that counts
// them and names the first line; nothing of them reaches a saved file.
TEST(BVHReader, NonFiniteValuesReadAsZeroWithOneWarning) {
    std::string text = replaced(kTwoFrameClip, "OFFSET 0 5.21 0", "OFFSET nan 5.21 -1e999");
    text = replaced(replaced(text, "1 2 3 10", "inf 2 3 10"), "40 50 60", "40 -nan 60");
    BVHFigure f;
    const ReadResult r = readText(f, text);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("** Warning, values that are not finite numbers (nan, inf or out of range) are read as 0.\n"
                            "** - Number of Values = 4,\t First Line Number = 8\n"
                            "File read in Succesful!\n"),
              std::string::npos)
        << r.output;
    EXPECT_TRUE(f.root->children[0]->offset.equals(Vector3(0, 5.21, 0)));
    EXPECT_TRUE(f.root->data.positions[0].equals(Vector3(0, 2, 3)));
    EXPECT_TRUE(f.placementTrack[0].equals(Vector3(0, 2, 3)));
    EXPECT_TRUE(f.root->data.rotations[1].equals(Vector3(0, 60, 40)));
    const std::string saved = (makeTempDir("bvh") / "saved.bvh").string();
    ASSERT_EQ(quietly([&] { return f.writeFile(saved); }), 0);
    const std::string written = lowerCased(readWholeFile(saved));
    EXPECT_EQ(written.find("nan"), std::string::npos) << written;
    EXPECT_EQ(written.find("inf"), std::string::npos) << written;
}

// A declared count far beyond what the file holds must not be allocated.
TEST(BVHReader, HugeDeclaredCountAllocatesOnlyWhatTheFileCanHold) {
    // The first count fits a 32-bit int, the second is beyond 64 bits; both are only a wrong
    // declaration, and the read succeeds with the 2 frames found.
    for (const char* count : {"2000000000", "99999999999999999999"}) {
        BVHFigure f;
        const ReadResult r = readText(f, replaced(kTwoFrameClip, "Frames: 2", std::string("Frames: ") + count));
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(f.numFrames, 2);
        // Capacity, not size: a reserve for the declared count would show only here, as the size
        // is 2 either way.
        EXPECT_LT(f.root->data.rotations.capacity(), 100u);
        EXPECT_LT(f.root->children[0]->data.rotations.capacity(), 100u);
        EXPECT_EQ(f.placementTrack.size(), 2u);
        EXPECT_EQ(f.yawTrack.size(), 2u);
    }
}

TEST(BVHReader, DeepNestingIsRefusedBeforeAnyWalk) {
    // No block is ever closed, so a reader without a depth limit would run to the end of the text
    // and report the missing braces instead.
    std::string text = "HIERARCHY\nROOT Hips\n{\nCHANNELS 1 Xrotation\n";
    for (int i = 0; i < 5000; ++i) text += "JOINT J\n{\nCHANNELS 1 Xrotation\n";
    BVHFigure f;
    const ReadResult r = readText(f, text);
    EXPECT_EQ(r.code, 20);
    // The 1001st JOINT line: line 5 is the first.
    EXPECT_NE(r.output.find(basicReport("BVHFigure::readFile()",
                                        "Joints nested deeper than 1000 levels.  Line Dump = JOINTJ")),
              std::string::npos);
    // Each joint takes three lines, so the 1001st starts on 5 + 3 * 1000 = 3005.
    EXPECT_NE(r.output.find("[File Line Number = " + std::to_string(5 + 3 * 1000) + "]"), std::string::npos);
    expectEmpty(f);

    // 999 joints and an End Site below the root: the End Site is 1000 levels down.
    std::string allowed = "HIERARCHY\nROOT Hips\n{\nCHANNELS 1 Xrotation\n";
    for (int i = 0; i < 999; ++i) allowed += "JOINT J\n{\nCHANNELS 1 Xrotation\n";
    allowed += "End Site\n{\n";
    // One brace for the End Site, 999 for the joints and one for the root.
    for (int i = 0; i < 1001; ++i) allowed += "}\n";
    allowed += "MOTION\nFrames: 1\nFrame Time: 1\n0";
    // With the 0 above, 1000 values: one for the root and one for each of the 999 joints.
    for (int i = 0; i < 999; ++i) allowed += " 0";
    const ReadResult ok = readText(f, allowed);
    EXPECT_EQ(ok.code, 0) << ok.output.substr(0, 2000);
    EXPECT_EQ(ok.output.find("**"), std::string::npos);
}

// Numbers convert as atof does, whichever way the reader takes; those that
// are no finite number read as 0.
TEST(BVHReader, ValuesEqualTheLibraryConversion) {
    // Chosen for the edges of the conversion: signed zero, overflow and underflow, more digits
    // than a double holds, 2^53 + 1, which lies between two doubles, a value just below the
    // smallest normal one and the largest finite one.
    std::vector<std::string> tokens = {"0",       "-0",        "1.5e2",   "-0.25",  "1e999",
                                       "-1e999",  "nan",       "-inf",    "+5",     "1e-400", ".5",
                                       "5.",      "00012.5000", "123456789012345678901",
                                       "0.000000000000000000000000123", "9007199254740993", "4.35",
                                       "2.2250738585072011e-308", "1.7976931348623157e308"};
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        std::string t = (random() % 2 ? "-" : "") + std::to_string(random() % 100000);
        if (random() % 4) t += "." + std::to_string(random() % 1000000000u);
        tokens.push_back(t);
    }
    // A single channel makes each line one frame of one value, so token i ends up in
    // rotations[i].x.
    std::string text = "HIERARCHY\nROOT R\n{\nCHANNELS 1 Xrotation\nEnd Site\n{\n}\n}\nMOTION\nFrames: " +
                       std::to_string(tokens.size()) + "\nFrame Time: 1\n";
    for (const std::string& t : tokens) text += t + "\n";
    BVHFigure f;
    ASSERT_EQ(readText(f, text).code, 0);
    ASSERT_EQ(f.root->data.rotations.size(), tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const double expected = std::strtod(tokens[i].c_str(), nullptr);
        const double got = f.root->data.rotations[i].x;
        // The bytes are compared because == takes -0 and 0 for equal and would hide a lost sign.
        if (!std::isfinite(expected)) EXPECT_EQ(got, 0.0) << tokens[i];  // warned about
        else EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << tokens[i] << " read as " << got;
    }
}

// Lines that cross the reader's blocks, and one longer than a block.
TEST(BVHReader, FileReadsAsTheSameTextInMemory) {
    // The count is made of the clip's 2 frames, 30000 added ones and the long last one. The added
    // lines take 83 bytes each, about 2.5 MB in all.
    std::string text = replaced(kTwoFrameClip, "Frames: 2", "Frames: 30003");
    std::string line;
    for (int v = 0; v < 9; ++v) line += " " + std::to_string(v * 1.25);
    for (int i = 0; i < 30000; ++i) text += line + "\n";
    // The spaces make this line a little over 3 MiB long, still below the limit of 8388608 bytes,
    // and they add no further value.
    text += "1 2 3 4 5 6 7 8 9" + std::string(3 << 20, ' ') + "\n";
    BVHFigure fromFile;
    const ReadResult r = readText(fromFile, text);
    ASSERT_EQ(r.code, 0);
    BVHFigure fromMemory;
    OutputCapture capture;
    // The file's path goes in as the name, as it is printed in the output and the two texts must
    // agree.
    const int code = BVHReader(fromMemory).readBuffer(text, r.path).code;
    const std::string output = capture.text();
    ASSERT_EQ(code, 0);
    EXPECT_EQ(output, r.output);
    ASSERT_EQ(fromFile.numFrames, 30003);
    const auto& a = fromFile.root->children[0]->data.rotations;
    const auto& b = fromMemory.root->children[0]->data.rotations;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(a[i].equals(b[i])) << i;
    // The long line's last three values are 7 8 9 in Z, X, Y order, so the sample is (8, 9, 7).
    EXPECT_TRUE(a.back().equals(Vector3(8, 9, 7)));
}

// Whatever the bytes, the read ends with a code and no undefined behaviour.
TEST(BVHReader, HostileBytesEndInACode) {
    std::mt19937 random(11);
    // Everything up to the first frame line, so that the noise after it is read as motion data and
    // not refused as text without a hierarchy.
    const std::string header = kTwoFrameClip.substr(0, kTwoFrameClip.find("1 2 3"));
    for (int round = 0; round < 200; ++round) {
        std::string noise(random() % 3000, '\0');
        // Roughly three bytes in four are arbitrary; the rest come from characters BVH text uses,
        // so that some noise can get past the first checks.
        for (char& c : noise) c = static_cast<char>(random() % 4 ? random() % 256 : " \n0123456789.-e:{}"[random() % 17]);
        const std::string text = round % 2 ? header + noise : noise;
        BVHFigure f;
        OutputCapture capture;
        const int code = BVHReader(f).readBuffer(text, "noise.bvh").code;
        capture.text();
        EXPECT_TRUE(code == 0 || (code >= 3 && code <= 13) || code == 20 || code == 21) << code;
        if (code != 0) {
            EXPECT_FALSE(f.root);
        } else {
            EXPECT_LE(f.yawTrack.size(), static_cast<std::size_t>(f.numFrames));
        }
    }
}

// A motion that would outgrow the memory budget is refused where it does,
// whether by its joints or by its frames; one that fits is read whole.
TEST(BVHReader, RefusesAMotionBeyondItsMemoryBudget) {
    const std::uint64_t node = sizeof(BVHNode);
    // Samples for the root's position, the root's rotation and Chest's rotation, and one entry in
    // each of the placement, offset, heading and yaw tracks.
    const std::uint64_t frame = sizeof(Vector3) * (3 + 4);  // three samples, four track entries
    const struct {
        std::uint64_t budget;
        int code;
        int failingLine;
    } cases[] = {
        {node, 20, 10},                   // the End Site has no room
        {2 * node + frame, 20, 20},       // the second frame has no room
        {2 * node + 2 * frame, 0, 0},     // exactly enough
    };
    for (const auto& c : cases) {
        BVHFigure f;
        OutputCapture capture;
        const int code = BVHReader(f, c.budget).readBuffer(kTwoFrameClip, "big.bvh").code;
        const std::string output = capture.text();
        EXPECT_EQ(code, c.code) << c.budget;
        if (code == 0) {
            EXPECT_EQ(f.numFrames, 2);
            continue;
        }
        EXPECT_FALSE(f.root);
        EXPECT_NE(output.find(basicReport("BVHFigure::readFile()", "Not enough memory to hold this motion.") +
                              lineReport("big.bvh", c.failingLine, errorMessage(20))),
                  std::string::npos)
            << output;
    }
}
