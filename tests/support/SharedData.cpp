#include "SharedData.h"

#include <cstdlib>
#include <random>

namespace fs = std::filesystem;

fs::path sharedBvhDir() { return fs::path(KESTRUNE_SHARED_DIR) / "data" / "bvh"; }

std::string sharedBvh(const std::string& name) {
    const fs::path p = sharedBvhDir() / name;
    return fs::exists(p) ? p.string() : std::string();
}

bool sharedBvhRequired() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}

fs::path makeTempDir(const std::string& tag) {
    std::random_device random;
    const fs::path dir = fs::temp_directory_path() /
                         ("kestrune-" + tag + "-" + std::to_string(random()));
    fs::create_directories(dir);
    return dir;
}
