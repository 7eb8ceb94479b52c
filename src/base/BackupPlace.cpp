// Chooses and makes the backup folder, and names a backup after its file and the time.
#include "base/BackupPlace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace kestrune {

namespace {
// An absolute path from the environment; empty when unset or relative, as
// the base directory rules ask.
fs::path absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    const fs::path path = value ? fs::path(value) : fs::path();
    return path.is_absolute() ? path : fs::path();
}

std::vector<fs::path> candidateFolders() {
    std::vector<fs::path> folders;
    if (const fs::path state = absoluteFromEnvironment("XDG_STATE_HOME"); !state.empty())
        folders.push_back(state / "kestrune" / "backups");
    if (const fs::path home = absoluteFromEnvironment("HOME"); !home.empty())
        folders.push_back(home / ".local" / "state" / "kestrune" / "backups");
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (!error) folders.push_back(temporary / ("kestrune-backups-" + std::to_string(::geteuid())));
    return folders;
}

// The backups may hold private text: the folder made here is the user's
// alone, and one found must be the user's own folder, not a link (another
// user may have put either in the shared temporary folder).
bool usable(const fs::path& folder) {
    std::error_code error;
    if (fs::create_directories(folder, error))
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    struct stat status;
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string timeText(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}
}  // namespace

fs::path backupFolder() {
    for (const fs::path& folder : candidateFolders())
        if (usable(folder)) return folder;
    return {};
}

fs::path backupPathFor(const fs::path& target, std::time_t when) {
    const fs::path folder = backupFolder();
    if (folder.empty()) return {};
    const std::string stem = target.filename().string() + "." + timeText(when);
    fs::path path = folder / (stem + ".bak");
    std::error_code error;
    for (int n = 2; fs::exists(fs::symlink_status(path, error)); ++n)
        path = folder / (stem + "-" + std::to_string(n) + ".bak");
    return path;
}

}  // namespace kestrune
