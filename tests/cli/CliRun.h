#pragma once

// Runs kestrune-cli in the test's process, on fixtures written to a folder.

#include "SharedData.h"
#include "cli/CommandLine.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

struct CliResult {
    int status;
    std::string out;
    std::string err;
};

inline CliResult runCli(std::vector<std::string> args) {
    args.insert(args.begin(), "kestrune-cli");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err, false);
    return {status, out.str(), err.str()};
}

inline std::string writeFixture(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A root with six channels, a Chest with three rotations and an End Site.
inline std::string clipText(const std::string& hierarchyTail = "", const std::string& motion =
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
           hierarchyTail + "}\n" + motion;
}
