// Test helpers: small BVH texts written to temporary files, read back, with the console kept.
#pragma once

// Small BVH texts written to temporary files and read back, with the console.

#include "OutputCapture.h"
#include "SharedData.h"
#include "TestFiles.h"
#include "motion/BVHFigure.h"

#include <sstream>
#include <string>

namespace kestrune {

inline const std::string kTwoFrameClip = twoJointClip();

inline std::string writeTempFile(const std::string& text, const std::string& name = "clip.bvh") {
    return writeFile(makeTempDir("bvh") / name, text);
}

struct ReadResult {
    int code;
    std::string output;
    std::string path;
};

// Reads the text through a file, capturing standard output.
inline ReadResult readText(BVHFigure& figure, const std::string& text) {
    const std::string path = writeTempFile(text);
    OutputCapture capture;
    const int code = figure.readFile(path);
    return {code, capture.text(), path};
}

// The reader's report of a failure at a line, and the basic report before it.
inline std::string lineReport(const std::string& file, int line, const std::string& message) {
    return "***** Error occured in: BVHFigure::readFile() *******\n In File: " + file +
           " [File Line Number = " + std::to_string(line) + "]\n Error: " + message + "\n";
}

inline std::string basicReport(const std::string& where, const std::string& message) {
    return "***** Error occured in: " + where + "  *******\n>> " + message + " <<\n";
}

// Runs a read or write with its console output swallowed (but not the
// test's own failure messages, which come after).
template <typename Operation>
int quietly(Operation operation) {
    OutputCapture capture;
    return operation();
}

// Replaces the first occurrence of `what` in text.
inline std::string replaced(std::string text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

}  // namespace kestrune
