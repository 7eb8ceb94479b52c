// Temporary file names that carry the writer's process id, and the removal of those left by ended processes.
#include "base/StaleTemporaries.h"

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace fs = std::filesystem;

namespace kestrune {

namespace {
constexpr std::size_t kMaxNameLength = 200;
constexpr std::size_t kUniqueLength = 6;  // the "XXXXXX" that mkstemp fills

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

std::string prefixOf(const fs::path& target) {
    return "." + target.filename().string().substr(0, kMaxNameLength) + ".";
}

bool processIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// The writer's process id when name is one of the target's temporaries.
pid_t writerOf(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() + kUniqueLength + 1 || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::size_t dot = name.size() - kUniqueLength - 1;
    if (name[dot] != '.') return 0;
    pid_t pid = 0;
    const char* first = name.data() + prefix.size();
    const auto [end, error] = std::from_chars(first, name.data() + dot, pid);
    return error == std::errc() && end == name.data() + dot && pid > 0 ? pid : 0;
}
}  // namespace

std::string temporaryPattern(const fs::path& target) {
    return (folderOf(target) / (prefixOf(target) + std::to_string(::getpid()) + ".XXXXXX")).string();
}

void removeStaleTemporaries(const fs::path& target) {
    const std::string prefix = prefixOf(target);
    std::error_code error;
    for (fs::directory_iterator it(folderOf(target), error), end; !error && it != end; it.increment(error)) {
        const pid_t writer = writerOf(it->path().filename().string(), prefix);
        std::error_code ignored;
        if (writer > 0 && processIsGone(writer) && fs::is_regular_file(fs::symlink_status(it->path(), ignored)))
            fs::remove(it->path(), ignored);
    }
}

}  // namespace kestrune
