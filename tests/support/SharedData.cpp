// Locating the shared captures, the CI requirement, and temporary folders removed at exit.
#include "SharedData.h"

#include <unistd.h>

#include <cstdlib>
#include <random>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace kestrune {

fs::path sharedBvhDir() { return fs::path(KESTRUNE_SHARED_DIR) / "data" / "bvh"; }

std::string sharedBvh(const std::string& name) {
    const fs::path p = sharedBvhDir() / name;
    return fs::exists(p) ? p.string() : std::string();
}

bool sharedBvhRequired() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}

namespace {
// Folders made by this process, removed when it exits. A forked child that
// leaves through exit() must not take its parent's folders with it.
class TempDirs {
public:
    ~TempDirs() {
        if (getpid() != owner_) return;
        std::error_code ignored;
        for (const fs::path& dir : dirs_) fs::remove_all(dir, ignored);
    }
    void add(const fs::path& dir) { dirs_.push_back(dir); }

private:
    pid_t owner_ = getpid();
    std::vector<fs::path> dirs_;
};
}  // namespace

fs::path makeTempDir(const std::string& tag) {
    static TempDirs made;
    std::random_device random;
    const fs::path dir = fs::temp_directory_path() /
                         ("kestrune-" + tag + "-" + std::to_string(random()));
    fs::create_directories(dir);
    made.add(dir);
    return dir;
}

}  // namespace kestrune
