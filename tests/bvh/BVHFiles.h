#pragma once

// Small BVH texts written to temporary files and read back, with the console.

#include "OutputCapture.h"
#include "SharedData.h"
#include "TestFiles.h"
#include "bvh/BVHFigure.h"

#include <sstream>
#include <string>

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
