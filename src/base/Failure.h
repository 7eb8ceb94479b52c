// Failure: an error code with its report, as a value the caller prints or keeps.
#pragma once

#include <string>

namespace kestrune {

// A step that could not be done, as a value: its code and the basic report
// that tells why, not yet printed, so that the caller can both print it and
// keep its words.
struct Failure {
    int code = 0;            // 0: the step was done
    const char* where = "";  // the failing operation, as its report names it
    std::string message;
};

}  // namespace kestrune
