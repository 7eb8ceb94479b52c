#include "bvh/Console.h"
#include "bvh/ErrorReport.h"
#include "cli/ClipRead.h"
#include "cli/Commands.h"

#include <sys/stat.h>

#include <ostream>

FileReport normalizeFile(const std::string& file, const std::string& output) {
    FileReport report;
    report.file = file;
    ClipRead clip(file);
    report.bytes = clip.bytes;
    clip.reportTo(report);
    if (!clip.loaded()) return report;
    struct stat source;
    struct stat target;
    const bool keepMode = ::stat(file.c_str(), &source) == 0 && ::stat(output.c_str(), &target) != 0;

    std::ostream discarded(nullptr);
    ConsoleRedirect redirect(discarded);
    ReportRecorder reports;
    if (clip.figure.writeFile(output) != 0) {
        report.fail(0, "cannot write " + output + ": " + firstReport(reports));
        return report;
    }
    // A new file gets the permissions of the one it was made from.
    if (keepMode) ::chmod(output.c_str(), source.st_mode & 07777);
    report.lines.push_back(file + " -> " + output);
    return report;
}
