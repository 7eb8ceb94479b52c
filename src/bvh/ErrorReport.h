#pragma once

#include <string>
#include <vector>

// The error codes by what they report; they index the message table, 0 is
// success. Operations return them as int.
enum ErrorCode : int {
    kCodeOkay = 0,
    kCodeTaskFailed = 1,
    kCodeCapsFailed = 2,
    kCodeUnknownDatatype = 3,
    kCodeFileMissing = 4,
    kCodeSchemaSpace = 5,
    kCodeBadKeyword = 6,
    kCodeChannelCount = 7,
    kCodeSchemaTooShort = 8,
    kCodeDataTooShort = 9,
    kCodeNullNode = 10,
    kCodeOffsetTooShort = 11,
    kCodeUnknownTag = 12,
    kCodeNoFrameTime = 13,
    kCodeNoRoot = 14,
    kCodeFrameOutOfRange = 15,
    kCodeBadAxis = 16,
    kCodeTooFewPathPoints = 17,
    kCodeCannotOpenOutput = 18,
    kCodeNothingToWrite = 19,
    kCodeMalformed = 20,
    kCodeNoHierarchy = 21,
};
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
// Three-line report of the reader, with the file and line number.
void reportErrorAt(const char* where, int code, std::string file, int line);

// While one exists, every report above is also kept here, the console output
// staying as it is, so that a caller can show the reason of a failure in the
// window. The innermost recorder gets them.
class ReportRecorder {
public:
    struct Report {
        std::string message;
        int line = 0;  // the file line of a reader's report, else 0
    };

    ReportRecorder();
    ~ReportRecorder();
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    const std::vector<Report>& reports() const { return reports_; }
    static void add(Report report);

private:
    std::vector<Report> reports_;
    ReportRecorder* outer_;
};
