#include "cli/ClipRead.h"
#include "cli/Commands.h"

#include <sys/stat.h>

FileReport normalizeFile(const std::string& file, const std::string& output) {
    ClipRead clip(file);
    FileReport report = clip.report();
    if (!clip.loaded()) return report;
    struct stat source;
    struct stat target;
    const bool keepMode = ::stat(file.c_str(), &source) == 0 && ::stat(output.c_str(), &target) != 0;
    if (!writeOutput(report, output, [&] { return clip.figure.writeFile(output); })) return report;
    // A new file gets the permissions of the one it was made from.
    if (keepMode) ::chmod(output.c_str(), source.st_mode & 07777);
    return report;
}
