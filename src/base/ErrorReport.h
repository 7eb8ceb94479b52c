// The error codes, their messages, the printed error reports and ReportRecorder that keeps them.
#pragma once

#include "base/Failure.h"

#include <string>
#include <vector>

namespace kestrune {

// The error codes by what they report; they index the message table, 0 is
// success. Operations return them as int.
inline constexpr int kCodeOkay = 0;
inline constexpr int kCodeTaskFailed = 1;
inline constexpr int kCodeCapsFailed = 2;
inline constexpr int kCodeUnknownDatatype = 3;
inline constexpr int kCodeFileMissing = 4;
inline constexpr int kCodeSchemaSpace = 5;
inline constexpr int kCodeBadKeyword = 6;
inline constexpr int kCodeChannelCount = 7;
inline constexpr int kCodeSchemaTooShort = 8;
inline constexpr int kCodeDataTooShort = 9;
inline constexpr int kCodeNullNode = 10;
inline constexpr int kCodeOffsetTooShort = 11;
inline constexpr int kCodeUnknownTag = 12;
inline constexpr int kCodeNoFrameTime = 13;
inline constexpr int kCodeNoRoot = 14;
inline constexpr int kCodeFrameOutOfRange = 15;
inline constexpr int kCodeBadAxis = 16;
inline constexpr int kCodeTooFewPathPoints = 17;
inline constexpr int kCodeCannotOpenOutput = 18;
inline constexpr int kCodeNothingToWrite = 19;
inline constexpr int kCodeMalformed = 20;
inline constexpr int kCodeNoHierarchy = 21;
constexpr int kNumErrorCodes = 22;
// The read found no ROOT joint: the input is not a BVH hierarchy at all.
constexpr int kNoRootCode = kCodeNoHierarchy;
extern const char* const ErrorMessages[kNumErrorCodes];

// The table message of code; a code outside the table reads as "Task Failed".
const char* errorMessage(int code);

// "***** Error occured in: %s  *******\n>> %s <<\n" on standard output.
void reportError(const char* where, const char* message);
void reportError(const char* where, std::string message);
void reportError(const char* where, std::string first, std::string second);
void reportErrorCode(const char* where, int code);
// The basic report of a failure, if it is one; returns its code.
int reportFailure(const Failure& failure);
// Three-line report of the reader, with the file and line number.
void reportErrorAt(const char* where, int code, std::string file, int line);

// While one exists, every report above is also kept here, the console output
// staying as it is, so that the caller of an operation that returns only a
// code (a writer) can show the reason of its failure in the window. The
// innermost recorder gets them.
class ReportRecorder {
public:
    ReportRecorder();
    ~ReportRecorder();
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    // The messages of the reports, in order.
    const std::vector<std::string>& reports() const { return reports_; }
    static void add(std::string message);

private:
    std::vector<std::string> reports_;
    ReportRecorder* outer_;
};

}  // namespace kestrune
