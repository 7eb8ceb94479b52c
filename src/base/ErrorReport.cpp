// The error message table and the printing and recording of error reports.
#include "base/ErrorReport.h"

#include "base/Console.h"

#include <ostream>

namespace kestrune {

// Turns error codes and failures into console text, and keeps the bare messages when a recorder is
// active on the calling thread. The reporting functions end in either the reportError() taking two
// C strings or reportErrorAt(), which record the message before printing it. The table is indexed
// by the kCode constants, so its order must match theirs.
const char* const ErrorMessages[kNumErrorCodes] = {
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

const char* errorMessage(int code) {
    if (code < 0 || code >= kNumErrorCodes) return ErrorMessages[kCodeTaskFailed];
    return ErrorMessages[code];
}

namespace {
thread_local ReportRecorder* activeRecorder = nullptr;
}  // namespace

// Recorders form a stack through outer_, so they must be destroyed in reverse order, on the thread
// that made them.
ReportRecorder::ReportRecorder() : outer_(activeRecorder) { activeRecorder = this; }
ReportRecorder::~ReportRecorder() { activeRecorder = outer_; }

void ReportRecorder::add(std::string message) {
    // With no recorder the message is dropped here; an outer recorder does not get what an inner
    // one took.
    if (activeRecorder) activeRecorder->reports_.push_back(std::move(message));
}

void reportError(const char* where, const char* message) {
    ReportRecorder::add(message);
    console() << "***** Error occured in: " << where << "  *******\n>> " << message << " <<\n";
}

// c_str() selects the overload for C strings; passing the string itself would call this function
// again without end.
void reportError(const char* where, std::string message) { reportError(where, message.c_str()); }

void reportError(const char* where, std::string first, std::string second) {
    reportError(where, first + second);
}

void reportErrorCode(const char* where, int code) { reportError(where, errorMessage(code)); }

int reportFailure(const Failure& failure) {
    // Code 0 prints and records nothing, so callers can pass a result on without testing it.
    if (failure.code != 0) reportError(failure.where, failure.message);
    return failure.code;
}

void reportErrorAt(const char* where, int code, std::string file, int line) {
    // The recorder gets the message alone; the file and line go only to the console.
    ReportRecorder::add(errorMessage(code));
    console() << "***** Error occured in: " << where << " *******" << std::endl;
    console() << " In File: " << file << " [File Line Number = " << line << "]" << std::endl;
    console() << " Error: " << errorMessage(code) << std::endl;
}

}  // namespace kestrune
