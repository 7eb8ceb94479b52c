// Runs three.js's loaders under Node.js on a file and reads back the world positions they print.
#pragma once

// Runs one of this folder's three.js scripts with Node.js on a file and reads
// the world positions it prints: "bones B frames F", then per frame 3 B numbers.

#include "BVHFiles.h"
#include "math/Vector3.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace kestrune {

inline const std::filesystem::path kInteropDir = KESTRUNE_INTEROP_DIR;

// Empty when node and three.js are there; otherwise what is missing.
inline std::string missingReader() {
    if (!std::filesystem::exists(kInteropDir / "node_modules" / "three" / "package.json"))
        return "three.js is not installed: run npm ci in " + kInteropDir.string();
    if (std::system("node --version >/dev/null 2>&1") != 0) return "node is not installed";
    return "";
}

#define REQUIRE_THREE()                                                             \
    if (const std::string missing = missingReader(); !missing.empty()) {            \
        if (std::getenv("KESTRUNE_REQUIRE_INTEROP")) FAIL() << missing;             \
        GTEST_SKIP() << missing;                                                    \
    }

struct LoaderResult {
    std::vector<std::vector<Vector3>> frames;  // per frame, every bone in pre-order
    std::string errors;
};

// The positions a script (joint_positions.mjs, gltf_joint_positions.mjs) gives the file's bones.
inline LoaderResult readWithThree(const std::string& script, const std::string& path) {
    const std::string errorsPath = (std::filesystem::path(path).parent_path() / "three-errors.txt").string();
    const std::string command =
        "node '" + (kInteropDir / script).string() + "' '" + path + "' 2>'" + errorsPath + "'";
    LoaderResult result;
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[1 << 16];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        if (pclose(pipe) != 0) result.errors = "node failed: ";
    }
    result.errors += readWholeFile(errorsPath);
    std::istringstream in(text);
    std::string word;
    std::size_t bones = 0, frames = 0;
    in >> word >> bones >> word >> frames;
    result.frames.assign(frames, std::vector<Vector3>(bones));
    for (auto& pose : result.frames) {
        for (Vector3& p : pose) in >> p.x >> p.y >> p.z;
    }
    if (!in) result.errors += "unreadable output from node";
    return result;
}

}  // namespace kestrune
