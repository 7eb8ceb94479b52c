// The shared real captures beside the project, temporary test folders, and skipping without them.
#pragma once

#include <filesystem>
#include <string>

namespace kestrune {

// The real captures beside the project (read-only, never copied in).
std::filesystem::path sharedBvhDir();
// Full path of one shared capture, or empty when the folder is absent.
std::string sharedBvh(const std::string& name);
// A fresh empty folder for one test's files, removed when the process exits.
std::filesystem::path makeTempDir(const std::string& tag);

// True when the environment variable CI is set (not empty): then nothing may be skipped.
bool sharedBvhRequired();

// Skips the current test when the shared captures are not there; fails it
// instead when they are required.
#define REQUIRE_SHARED_BVH(name)                                              \
    const std::string name##Path = sharedBvh(#name ".bvh");                   \
    if (name##Path.empty() && sharedBvhRequired())                            \
        FAIL() << "shared captures not found in " << sharedBvhDir() << " (CI is set)"; \
    if (name##Path.empty()) GTEST_SKIP() << "shared captures not found in " << sharedBvhDir()

}  // namespace kestrune
