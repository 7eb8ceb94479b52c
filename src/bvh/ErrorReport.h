#pragma once

#include <string>

// Error codes 0..21 index this table; 0 is success.
constexpr int kNumErrorCodes = 22;
// The read found no ROOT joint: the input is not a BVH hierarchy at all.
constexpr int kNoRootCode = 21;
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
