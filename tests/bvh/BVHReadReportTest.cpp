// The reader's returned report against its console text, for clean, warned and failed files.
#include "BVHFiles.h"
#include "bvh/BVHReader.h"
#include "base/ErrorReport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kestrune;

namespace {
using Kind = BVHReadWarning::Kind;

// Reads small clips, sound or altered, and holds the returned report and the console text against
// one row of expectations. Each row's text goes to a temporary file that is read twice, once
// through BVHReader for the report and once through BVHFigure for the plain code, and both reads
// must print the same. This type is what a row expects of one warning. A file that cannot be
// opened has its own test, since it has no text to put in a row.
struct WarningSeen {
    Kind kind;
    std::int64_t line;
    std::int64_t count;
};

struct ReportCase {
    const char* name;
    std::string text;
    int code;
    std::int64_t line;
    std::string detail;
    std::vector<WarningSeen> warnings;
    std::string console;  // every "@" stands for the file's name
};

std::string withName(std::string text, const std::string& name) {
    // The search goes on after the inserted name, so an "@" within the name itself is not replaced
    // again, which would never end.
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + name.size()))
        text.replace(at, 1, name);
    return text;
}

const std::string kBegin = "\nBeginning to read in BVH file: @\n";
const std::string kLoaded =
    "File read in Succesful!\n======= BVH File Info ========\n FileName:         @\n Number of Frames: 2\n"
    " FrameRate:        0.0333333\n==============================\n";
// A frame of the clip takes 9 values, so the tenth on a line is left over.
const std::string kLeftOver = "** Warning, not all the data was used.\n** - LastTokenIndex = 9,\t NumberTokens = 10\n";

// The "@" given as the file name is filled in later by withName, because the temporary path is not
// known when the rows are built.
std::string failedAt(int line, int code) { return lineReport("@", line, errorMessage(code)); }

// Puts three kinds of warning into one clip: a frame count one too high, an offset that is not a
// number, and an extra value on both frame lines. No replacement adds or removes a line, so the
// line numbers stay those of the unaltered clip. A pattern not found would leave the text as it
// was, and the row would then fail for a missing warning.
std::string warnedClip() {
    std::string text = replaced(kTwoFrameClip, "Frames: 2", "Frames: 3");
    text = replaced(text, "OFFSET 0 5.21 0", "OFFSET nan 5.21 0");
    return replaced(replaced(text, "4 5 6\n", "4 5 6 99\n"), " 1 2 3\n", " 1 2 3 99\n");
}

class BVHReadReportCase : public ::testing::TestWithParam<ReportCase> {};

// The returned report says what the console says, which stays as the
// int-returning readFile prints it.
TEST_P(BVHReadReportCase, TellsWhatTheConsoleTells) {
    const ReportCase& c = GetParam();
    const std::string path = writeTempFile(c.text);
    BVHFigure figure;
    OutputCapture capture;
    const BVHReadReport report = BVHReader(figure).readFile(path);
    const std::string console = capture.text();
    EXPECT_EQ(report.code, c.code);
    EXPECT_EQ(report.line, c.line);
    EXPECT_EQ(report.detail, c.detail);
    EXPECT_EQ(report.openFailure, "");
    // This must stop the test on a mismatch, since the loop indexes both lists.
    ASSERT_EQ(report.warnings.size(), c.warnings.size());
    for (std::size_t i = 0; i < c.warnings.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(report.warnings[i].kind, c.warnings[i].kind);
        EXPECT_EQ(report.warnings[i].line, c.warnings[i].line);
        EXPECT_EQ(report.warnings[i].count, c.warnings[i].count);
    }
    // The whole text is compared, so an extra message fails as surely as a missing one.
    EXPECT_EQ(console, withName(c.console, path));
    // A fresh figure keeps the second read independent of what the first one loaded.
    BVHFigure again;
    OutputCapture intCapture;
    EXPECT_EQ(again.readFile(path), c.code);
    EXPECT_EQ(intCapture.text(), console);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, BVHReadReportCase,
    ::testing::Values(
        ReportCase{"Clean", kTwoFrameClip, 0, 0, "", {}, kBegin + kLoaded},
        ReportCase{"Warned", warnedClip(), 0, 0, "",
                   {{Kind::LeftOverValues, 19, 2}, {Kind::FrameCountMismatch, 17, 1}, {Kind::NonFiniteValues, 8, 1}},
                   kBegin + kLeftOver + kLeftOver +
                       "** Warning, the number of indicated frames does not match number of data readin.\n"
                       "** - Number of Frames (Indicated) = 3,\t Number of Actual Frames = 2\n"
                       "** Warning, values that are not finite numbers (nan, inf or out of range) are read as 0.\n"
                       "** - Number of Values = 1,\t First Line Number = 8\n" +
                       kLoaded},
        ReportCase{"UnknownKeyword", replaced(kTwoFrameClip, "\tJOINT Chest", "\tBONE Chest"), 12, 6,
                   "Unknown Key Word.  Line Dump = BONEChest", {},
                   kBegin + basicReport("BVHFigure::readFile()", "Unknown Key Word.  Line Dump = BONEChest") +
                       failedAt(6, 12)},
        ReportCase{"ShortOffset", replaced(kTwoFrameClip, "OFFSET 0 5.21 0", "OFFSET 0 5.21"), 11, 8,
                   "Not enough values in offset string to fill offsets.", {},
                   kBegin +
                       basicReport("DataContainer::setData()", "Not enough values in offset string to fill offsets.") +
                       failedAt(8, 11)},
        ReportCase{"UnknownChannel", replaced(kTwoFrameClip, "3 Zrotation", "3 Xscale"), 3, 9, "XSCALE", {},
                   kBegin + basicReport("DataFormat::SetChannel() - Known datatype:", "XSCALE") + failedAt(9, 3)},
        // The short line's warning belongs to its failure: the report keeps it out of the warnings.
        ReportCase{"TooFewValues", replaced(kTwoFrameClip, " 1 2 3\n", " 1 2\n") + "0 0 0 0 0 0 0 0 0\n", 9, 20,
                   "Not enough data in string vector to fill data.", {},
                   kBegin + basicReport("DataContainer::setData()", "Not enough data in string vector to fill data.") +
                       "** Warning, not all the data was used.\n** - LastTokenIndex = 6,\t NumberTokens = 8\n" +
                       failedAt(20, 9)},
        // No report but the line report: the table's message is the detail.
        ReportCase{"ExtraClosingBrace", replaced(kTwoFrameClip, "}\nMOTION", "}\n}\nMOTION"), 20, 16,
                   errorMessage(20), {}, kBegin + failedAt(16, 20)}),
    [](const ::testing::TestParamInfo<ReportCase>& instance) { return std::string(instance.param.name); });

TEST(BVHReadReport, AFileThatCannotBeOpenedHasNoLineAndTheSystemsReason) {
    // The folder is newly made and exists, so the missing file is the only reason for the open to
    // fail.
    const std::string missing = (makeTempDir("bvh") / "missing.bvh").string();
    BVHFigure figure;
    OutputCapture capture;
    const BVHReadReport report = BVHReader(figure).readFile(missing);
    capture.text();
    EXPECT_EQ(report.code, 4);
    EXPECT_EQ(report.line, 0);
    EXPECT_EQ(report.detail, "Can't open file: " + missing);
    // The system's reason has a field of its own, which stays empty for files that open, whether
    // or not they read well.
    EXPECT_EQ(report.openFailure, "No such file or directory");
    EXPECT_TRUE(report.warnings.empty());
}
}  // namespace
