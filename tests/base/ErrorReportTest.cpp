// The error message table, word for word, and the text and order of every form of error report.
#include "OutputCapture.h"
#include "base/ErrorReport.h"

#include <gtest/gtest.h>

#include <string>

using namespace kestrune;

// Checks the message table and each form of error report by comparing whole strings, spacing and
// spelling included, so a change to a message or to a report's layout has to be made here too. The
// table test goes through the codes by index and then steps just outside both ends. The report
// tests capture what a form prints and compare it with the full expected text, and the last one
// mixes the forms to check that their output keeps the order of the calls.
TEST(ErrorMessages, TableIsLetterForLetter) {
    // The position in this array is the error code, so entry 14 is the null root node message.
    // With too many strings the array does not compile; with too few the rest are null pointers,
    // which fail the comparison below.
    const char* const expected[kNumErrorCodes] = {
        "Okay",
        "Task Failed",
        "Could not force Type name to all CAPS.",
        "Unknown datatype in BVH file. Can't read.",
        "File does not exist.",
        "Not enough space to read in Schema.",
        "Incorrect BVH Key Word.",
        "The number of channels are out of range [1-6]",
        "Not enough data schema to support number of channels",
        "Not enough data to fill required data channels.",
        "Current Node is pointing to NULL.",
        "Not enough offset values to read in offset.",
        "Parser Error. Unknow Tag.",
        "Not enough information to read in Frame Time.",
        "A file is not loaded!  Null Root Node.",
        "Frame index is out of Range.",
        "Not a valid Axis. Not X, Y, or Z axis.",
        "Not enough Path Points.  Need at least 4.",
        "Cannot open output file. Please check if readonly.",
        "No file read in. Can't write output file.",
        "Mal-Formed BVH file stucture. Can't Read.",
        "No HIERARCHY with a ROOT joint found.",
    };
    for (int code = 0; code < kNumErrorCodes; ++code) {
        EXPECT_STREQ(ErrorMessages[code], expected[code]) << code;
        EXPECT_STREQ(errorMessage(code), expected[code]) << code;
    }
    // One step past either end falls back to entry 1 and does not index outside the table.
    EXPECT_STREQ(errorMessage(-1), "Task Failed");
    EXPECT_STREQ(errorMessage(kNumErrorCodes), "Task Failed");
}

TEST(ReportError, EveryFormPrintsTheTwoLineReport) {
    const std::string expected =
        "***** Error occured in: DataContainer::setData()  *******\n"
        ">> Not enough values in offset string to fill offsets. <<\n";
    const char* message = "Not enough values in offset string to fill offsets.";
    {
        OutputCapture out;
        reportError("DataContainer::setData()", message);
        EXPECT_EQ(out.text(), expected);
    }
    {
        OutputCapture out;
        reportError("DataContainer::setData()", std::string(message));
        EXPECT_EQ(out.text(), expected);
    }
    {
        // The two parts are joined with nothing between them, so the first part has to bring its
        // own trailing space.
        OutputCapture out;
        reportError("DataContainer::setData()", std::string("Not enough values in offset "),
                    std::string("string to fill offsets."));
        EXPECT_EQ(out.text(), expected);
    }
}

TEST(ReportError, CodeFormQuotesTheTable) {
    OutputCapture out;
    reportErrorCode("GSceneWindow::readBVHFile()", 14);
    EXPECT_EQ(out.text(),
              "***** Error occured in: GSceneWindow::readBVHFile()  *******\n"
              ">> A file is not loaded!  Null Root Node. <<\n");
}

TEST(ReportError, AtFormNamesFileAndLine) {
    OutputCapture out;
    // The first number is the error code, 12, whose table text ends the report; the last is the
    // line in the named file. This form puts one space before the closing stars where the others
    // put two.
    reportErrorAt("BVHFigure::readFile()", 12, "walk.bvh", 7);
    EXPECT_EQ(out.text(),
              "***** Error occured in: BVHFigure::readFile() *******\n"
              " In File: walk.bvh [File Line Number = 7]\n"
              " Error: Parser Error. Unknow Tag.\n");
}

// Forms that wrote through separately buffered streams could come out in another order even if
// each text were right. Code 4 in the middle call supplies "File does not exist."
TEST(ReportError, FormsInterleaveInCallOrder) {
    OutputCapture out;
    reportError("first()", "one");
    reportErrorAt("second()", 4, "f", 1);
    reportError("third()", "three");
    EXPECT_EQ(out.text(),
              "***** Error occured in: first()  *******\n>> one <<\n"
              "***** Error occured in: second() *******\n In File: f [File Line Number = 1]\n"
              " Error: File does not exist.\n"
              "***** Error occured in: third()  *******\n>> three <<\n");
}
