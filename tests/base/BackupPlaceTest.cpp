// Where backups go: the state folder the environment names, the home's, or the user's own in the temporary folder.
#include "base/BackupPlace.h"

#include "SharedData.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace fs = std::filesystem;

using namespace kestrune;

namespace {

// Sets (or, with nothing, unsets) an environment variable for one scope.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvironmentValue() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Each row: the folders the environment names (absolute ones within the
// test's folder) and whether the temporary folder's candidate is a link put
// there by someone; the folder chosen, empty for none.
TEST(BackupPlace, TakesTheFirstWritableFolderOfTheUsersOwn) {
    const fs::path root = makeTempDir("backup-place");
    const std::string own = "tmp/kestrune-backups-" + std::to_string(::geteuid());
    fs::create_directories(root / "tmp");
    fs::create_directories(root / "blocked");
    writeFile(root / "blocked" / ".local", "a file where a folder should be");
    fs::create_directories(root / "elsewhere");
    const struct {
        std::optional<std::string> state, home;
        bool ownIsALink;
        std::string chosen;
    } rows[] = {
        {"/state", "/home", false, "state/kestrune/backups"},
        {"relative/state", "/home", false, "home/.local/state/kestrune/backups"},
        {std::nullopt, "/blocked", false, own},
        {std::nullopt, std::nullopt, false, own},
        {std::nullopt, "/blocked", true, ""},
    };
    for (const auto& row : rows) {
        const auto under = [&](const std::optional<std::string>& value) -> std::optional<std::string> {
            if (!value || value->front() != '/') return value;
            return (root / value->substr(1)).string();
        };
        fs::remove_all(root / own);
        if (row.ownIsALink) fs::create_directory_symlink(root / "elsewhere", root / own);
        EnvironmentValue state("XDG_STATE_HOME", under(row.state));
        EnvironmentValue home("HOME", under(row.home));
        EnvironmentValue temporary("TMPDIR", (root / "tmp").string());

        const fs::path chosen = backupFolder();
        EXPECT_EQ(chosen, row.chosen.empty() ? fs::path() : root / row.chosen) << row.chosen;
        if (!row.chosen.empty() && !row.ownIsALink) {
            struct stat status {};
            ::stat(chosen.c_str(), &status);
            EXPECT_EQ(status.st_mode & 0777, 0700u) << "a backup folder made is the user's alone";
        }
    }
}

// A backup is named after its file and the time, and never takes a name in use.
TEST(BackupPlace, NamesABackupAfterItsFileAndTheTimeWithoutTakingANameInUse) {
    const fs::path state = makeTempDir("backup-names");
    EnvironmentValue value("XDG_STATE_HOME", state.string());
    std::tm moment{};
    moment.tm_year = 2026 - 1900;
    moment.tm_mon = 11;
    moment.tm_mday = 19;
    moment.tm_hour = 8;
    moment.tm_min = 15;
    moment.tm_isdst = -1;
    const std::time_t when = std::mktime(&moment);
    const fs::path folder = state / "kestrune" / "backups";
    const fs::path first = backupPathFor("/clips/walk.bvh", when);
    EXPECT_EQ(first, folder / "walk.bvh.20261219-081500.bak");
    writeFile(first, "taken");
    EXPECT_EQ(backupPathFor("/clips/walk.bvh", when), folder / "walk.bvh.20261219-081500-2.bak");
}

}  // namespace
