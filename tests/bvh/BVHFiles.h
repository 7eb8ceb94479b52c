#pragma once

// Small BVH texts written to temporary files and read back, with the console.

#include "OutputCapture.h"
#include "SharedData.h"
#include "bvh/BVHFigure.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// A root with six channels, a Chest with three rotations and an End Site,
// two frames; the hierarchy is laid out as the writer writes it.
inline const std::string kTwoFrameClip =
    "HIERARCHY\n"
    "ROOT Hips\n"
    "{\n"
    "\tOFFSET 0 0 0\n"
    "\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n"
    "\tJOINT Chest\n"
    "\t{\n"
    "\t\tOFFSET 0 5.21 0\n"
    "\t\tCHANNELS 3 Zrotation Xrotation Yrotation\n"
    "\t\tEnd Site\n"
    "\t\t{\n"
    "\t\t\tOFFSET 0 3 0\n"
    "\t\t}\n"
    "\t}\n"
    "}\n"
    "MOTION\n"
    "Frames: 2\n"
    "Frame Time: 0.0333333\n"
    "1 2 3 10 20 30 4 5 6\n"
    "7 8 9 40 50 60 1 2 3\n";

inline std::string writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

inline std::string writeTempFile(const std::string& text, const std::string& name = "clip.bvh") {
    return writeFile(makeTempDir("bvh") / name, text);
}

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
