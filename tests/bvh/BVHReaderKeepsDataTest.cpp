// Frame counts, numbers, names and channels read as written, or refused with their line.
#include "BVHFiles.h"
#include "bvh/BVHReader.h"
#include "base/ErrorReport.h"

#include <gtest/gtest.h>

using namespace kestrune;

namespace {
struct Read {
    BVHReadReport report;
    std::string console;
};

Read readString(BVHFigure& figure, const std::string& text) {
    OutputCapture capture;
    BVHReadReport report = BVHReader(figure).readBuffer(text, "clip.bvh");
    return {std::move(report), capture.text()};
}

// The pointer leads into report.warnings, so it holds only as long as the report does; nullptr
// means that no warning of this kind was given.
const BVHReadWarning* findWarning(const BVHReadReport& report, BVHReadWarning::Kind kind) {
    for (const BVHReadWarning& w : report.warnings)
        if (w.kind == kind) return &w;
    return nullptr;
}

// Nine values make a frame: six for the root, three for its child. The first is the frame's index,
// so the root's x position tells which line a sample came from.
std::string frames(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += std::to_string(i) + " 2 3 10 20 30 4 5 6\n";
    return lines;
}

std::string clipWith(const std::string& framesLine, const std::string& data) {
    return twoJointClip("", "MOTION\n" + framesLine + "\nFrame Time: 0.0333333\n" + data);
}
}  // namespace

TEST(BVHReaderKeepsData, EveryCompleteFrameLineIsKeptWhateverFramesDeclares) {
    for (const int declared : {100, 240, 300}) {
        SCOPED_TRACE(declared);
        BVHFigure f;
        const Read r = readString(f, clipWith("Frames: " + std::to_string(declared), frames(240)));
        ASSERT_EQ(r.report.code, 0) << r.console;
        EXPECT_EQ(f.numFrames, 240);
        ASSERT_EQ(f.root->data.positions.size(), 240u);
        EXPECT_EQ(f.root->data.positions[239].x, 239.0);
        EXPECT_EQ(f.placementTrack.size(), 240u);
        const BVHReadWarning* w = findWarning(r.report, BVHReadWarning::Kind::FrameCountMismatch);
        if (declared == 240) {
            EXPECT_EQ(w, nullptr);
        } else {
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->line, 17);
            EXPECT_EQ(w->message, "Frames: declares " + std::to_string(declared) + " frames, the file holds 240");
        }
    }
}

TEST(BVHReaderKeepsData, ATrailingLineThatIsNoFrameIsWarnedAboutAndNotCounted) {
    // Four values instead of nine, nine with one that is no number, and a word followed by blank
    // lines. Being last is what makes them a warning: a short line or a bad token with a frame
    // line after it fails the read.
    for (const std::string tail : {"7 8 9 40\n", "7 8 9 40 50 60 1 2 x\n", "end\n\n  \n"}) {
        SCOPED_TRACE(tail);
        BVHFigure f;
        const Read r = readString(f, clipWith("Frames: 2", frames(2) + tail));
        ASSERT_EQ(r.report.code, 0) << r.console;
        EXPECT_EQ(f.numFrames, 2);
        EXPECT_EQ(f.root->data.positions.size(), 2u);
        EXPECT_EQ(f.root->data.rotations.size(), 2u);
        EXPECT_EQ(f.root->children[0]->data.rotations.size(), 2u);
        const BVHReadWarning* w = findWarning(r.report, BVHReadWarning::Kind::IncompleteLastLine);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->line, 21);
        EXPECT_EQ(findWarning(r.report, BVHReadWarning::Kind::FrameCountMismatch), nullptr);
    }
}

TEST(BVHReaderKeepsData, ATokenThatIsNoNumberFailsTheReadWithItsLineAndColumn) {
    // Several of these begin with a valid number, such as 12abc, 1,5 and 3;, so a conversion that
    // stops at the first odd character would take them. strtod would even take 0x1A and nan(1)
    // whole.
    for (const std::string token : {"abc", "12abc", "0x1A", "1,5", "3;", "1e", "--3", "nan(1)"}) {
        SCOPED_TRACE(token);
        BVHFigure f;
        const Read r = readString(f, clipWith("Frames: 3", "1 2 3 10 " + token + " 30 4 5 6\n" + frames(2)));
        EXPECT_EQ(r.report.code, kCodeMalformed);
        EXPECT_EQ(r.report.line, 19);
        // Columns count from 1: "1 2 3 10 " is nine characters long, so the token starts at column
        // 10.
        EXPECT_EQ(r.report.detail, "Not a number: \"" + token + "\" at column 10.");
        EXPECT_FALSE(f.root);
    }
}

TEST(BVHReaderKeepsData, NumbersOfEveryUsualSpellingAreRead) {
    BVHFigure f;
    const Read r = readString(f, clipWith("Frames: 1", "+1 -2 .5 5. 1e2 1E-2 -0 00012.50 7\n"));
    ASSERT_EQ(r.report.code, 0) << r.console;
    EXPECT_TRUE(f.root->data.positions[0].equals(Vector3(1, -2, 0.5)));
    // The file order is Z, X, Y and the vector's is x, y, z: 5. 1e2 1E-2 becomes (100, 0.01, 5).
    EXPECT_TRUE(f.root->data.rotations[0].equals(Vector3(100, 1e-2, 5)));
}

TEST(BVHReaderKeepsData, HeaderValuesThatAreNoNumbersAreRefused) {
    struct Case {
        const char* from;
        const char* to;
        int code;
        const char* detail;
    };
    // 1e1 would be ten as a sample, yet it is refused as a frame count. The line dumps join the
    // tokens without spaces, so OFFSET 0 5.21 0 1 shows as OFFSET05.2101.
    for (const Case& c : {Case{"Frames: 2", "Frames: ten", kCodeNoFrameTime, "The number of frames is no whole number: \"ten\"."},
                          Case{"Frames: 2", "Frames: 1e1", kCodeNoFrameTime, "The number of frames is no whole number: \"1e1\"."},
                          Case{"Frame Time: 0.0333333", "Frame Time: abc", kCodeMalformed,
                               "Not a number: \"abc\" in the Frame Time: line."},
                          Case{"OFFSET 0 5.21 0", "OFFSET 0 5.21 zero", kCodeMalformed,
                               "Not a number: \"zero\" in the OFFSET line."},
                          Case{"OFFSET 0 5.21 0", "OFFSET 0 5.21 0 1", kCodeMalformed,
                               "An OFFSET takes three numbers, this one has 4.  Line Dump = OFFSET05.2101"},
                          Case{"CHANNELS 3 Zrotation Xrotation", "CHANNELS 3 Zrotation Zrotation", kCodeMalformed,
                               "The channel Zrotation is named twice.  Line Dump = CHANNELS3ZrotationZrotationYrotation"},
                          Case{"JOINT Chest", "JOINT", kCodeMalformed, "A JOINT without a name."}}) {
        SCOPED_TRACE(c.to);
        BVHFigure f;
        const Read r = readString(f, replaced(kTwoFrameClip, c.from, c.to));
        EXPECT_EQ(r.report.code, c.code);
        EXPECT_EQ(r.report.detail, c.detail);
        EXPECT_FALSE(f.root);
    }
}

TEST(BVHReaderKeepsData, AFrameTimeAboveASecondIsWarnedAbout) {
    BVHFigure f;
    const Read r = readString(f, replaced(kTwoFrameClip, "Frame Time: 0.0333333", "Frame Time: 30"));
    ASSERT_EQ(r.report.code, 0);
    EXPECT_EQ(f.frameTime, 30.0);
    const BVHReadWarning* w = findWarning(r.report, BVHReadWarning::Kind::LongFrameTime);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->line, 18);
    EXPECT_NE(r.console.find("** Warning, the frame time is longer than a second.\n** - Frame Time = 30\n"),
              std::string::npos);
}

TEST(BVHReaderKeepsData, JointNamesAreKeptAsWritten) {
    BVHFigure f;
    const std::string text = replaced(replaced(kTwoFrameClip, "ROOT Hips", "ROOT mixamorig:Hips"), "JOINT Chest",
                                      "JOINT Left Up  Leg \t");
    const Read r = readString(f, text);
    ASSERT_EQ(r.report.code, 0) << r.console;
    EXPECT_EQ(f.root->name, "mixamorig:Hips");
    // The two spaces inside the name stay, the space and tab after it go.
    EXPECT_EQ(f.root->children[0]->name, "Left Up  Leg");
}
