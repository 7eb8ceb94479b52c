// Test texts written to files and read back byte for byte, and the small clip many tests start from.
#pragma once

// Test texts written to files and read back byte for byte, and the small clip
// that many tests start from.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace kestrune {

inline std::string writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

inline std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text's lines, without their line ends.
inline std::vector<std::string> textLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A root with six channels, a Chest with three rotations and an End Site, laid
// out as the writer writes it; `rootTail` goes before the root's closing brace.
inline std::string twoJointClip(const std::string& rootTail = "", const std::string& motion =
                                    "MOTION\nFrames: 2\nFrame Time: 0.0333333\n1 2 3 10 20 30 4 5 6\n7 8 9 40 50 60 1 2 3\n") {
    return "HIERARCHY\n"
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
           "\t}\n" +
           rootTail + "}\n" + motion;
}

}  // namespace kestrune
